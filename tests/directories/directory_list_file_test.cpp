#include "directories/directory_list_file.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/text_file.h"
#include "directories/codec.h"
#include "directories/directory_navigator.h"
#include "directories/label_lookup.h"
#include "support/temp_folder.h"

namespace quillorn {
namespace {

using testing::TempFolder;
using testing::WriteFile;

std::string Encoded(const std::string& plain) { return DirectoryCodec::Encode(plain, ListDepth); }

// Hosts are numbered from 1 so that line i lands in table entry i, and a test can compare them
// without an offset.
std::string Lines(int count, const std::string& end = "\r\n") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += Encoded("host" + std::to_string(i) + ".example") + end;
  return text;
}

struct Loaded {
  DirectoryListLoad load;
  DirectoryTable table;
};

// The folder is needed just while loading. The result keeps its own table, so the tests can read
// it after the folder object is gone.
Loaded Load(const std::string& bytes) {
  TempFolder folder;
  WriteFile(folder / "dir.txt", bytes);
  Loaded result;
  result.load = LoadDirectoryList(folder / "dir.txt", result.table);
  return result;
}

TEST(LoadDirectoryList, DecodesEachLineBehindHttp) {
  Loaded r = Load(Lines(3));
  ASSERT_TRUE(r.load.opened);
  ASSERT_EQ(r.table.DirectoryCount(), 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(r.table.DirectoryUrls(i), "http://host" + std::to_string(i) + ".example");
  }
}

TEST(LoadDirectoryList, EmptyFileStoresNothing) {
  Loaded r = Load("");
  EXPECT_TRUE(r.load.opened);
  EXPECT_EQ(r.table.DirectoryCount(), 0);
}

TEST(LoadDirectoryList, LineEndsAfterTheLastLineAndBareLineFeedsReadAlike) {
  const std::string a = Encoded("a.example"), b = Encoded("b.example");
  // Three forms of the same two lines: CR LF throughout, no end after the last line, and LF alone.
  // None may add an entry or leave a CR in an address.
  for (const std::string& bytes : {a + "\r\n" + b + "\r\n", a + "\r\n" + b, a + "\n" + b + "\n"}) {
    Loaded r = Load(bytes);
    ASSERT_EQ(r.table.DirectoryCount(), 2);
    EXPECT_EQ(r.table.DirectoryUrls(1), "http://a.example");
    EXPECT_EQ(r.table.DirectoryUrls(2), "http://b.example");
  }
}

TEST(LoadDirectoryList, EmptyLinesBecomeBareHttp) {
  Loaded r = Load(Encoded("a") + "\r\n\r\n" + Encoded("b") + "\r\n\r\n");
  // Four entries: "a", a blank, "b" and a blank. The final CR LF ends the second blank line and
  // does not begin a fifth one.
  ASSERT_EQ(r.table.DirectoryCount(), 4);
  EXPECT_EQ(r.table.DirectoryUrls(2), "http://");
  EXPECT_EQ(r.table.DirectoryUrls(3), "http://b");
  EXPECT_EQ(r.table.DirectoryUrls(4), "http://");
}

TEST(LoadDirectoryList, FillsTheTableToItsCapacityAndLeavesTheRestOut) {
  Loaded exact = Load(Lines(3000));
  EXPECT_EQ(exact.table.DirectoryCount(), 3000);
  EXPECT_EQ(exact.load.dropped, 0u);
  EXPECT_EQ(exact.table.DirectoryUrls(3000), "http://host3000.example");

  Loaded over = Load(Lines(3005));
  EXPECT_EQ(over.table.DirectoryCount(), 3000);
  // 3005 - 3000 = 5 lines are left out, and they are the last ones: entry 3000 is the same as in
  // the file that fits exactly.
  EXPECT_EQ(over.load.dropped, 5u);
  EXPECT_EQ(over.table.DirectoryUrls(3000), "http://host3000.example");
  EXPECT_FALSE(over.table.Append("one more"));
}

TEST(LoadDirectoryList, MissingOrUnreadableFileLeavesTheTableEmpty) {
  TempFolder folder;
  DirectoryTable table;
  EXPECT_FALSE(LoadDirectoryList(folder / "dir.txt", table).opened);
  EXPECT_FALSE(LoadDirectoryList(folder.path(), table).opened);  // a folder, not a file
  EXPECT_EQ(table.DirectoryCount(), 0);
}

TEST(EncodeDirectoryList, IsReadBackByTheLoader) {
  const std::vector<std::string> addresses = {"http://www.one.example/submit.php",
                                              "http://two.example/add?x=1&y=2", "http://"};
  std::string error;
  auto bytes = EncodeDirectoryList(addresses, &error);
  ASSERT_TRUE(bytes) << error;
  Loaded r = Load(*bytes);
  ASSERT_EQ(r.table.DirectoryCount(), 3);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(r.table.DirectoryUrls(i), addresses[i - 1]);
}

TEST(EncodeDirectoryList, RefusesWhatTheFileCannotHold) {
  std::string error;
  // The prefix is not stored in the file and the loader puts it before every line, so an address
  // without it could not be read back unchanged.
  EXPECT_FALSE(EncodeDirectoryList({"www.no-scheme.example"}, &error));
  EXPECT_NE(error.find("http://"), std::string::npos);
  // 255 - ListDepth + 10 encodes to LF, which would split the line.
  const char splits = static_cast<char>(255 - ListDepth + '\n');
  EXPECT_FALSE(EncodeDirectoryList({std::string("http://a") + splits}, &error));
  EXPECT_NE(error.find("CR or LF"), std::string::npos);
  // Byte 255 cannot be written, whether an address holds it or would encode
  // to it.
  const char to_255 = static_cast<char>(255 - ListDepth);
  for (const std::string& address :
       {std::string("http://a\xff"), std::string("http://a") + to_255}) {
    // Cleared on each round, so that the message from the address before cannot satisfy the check.
    error.clear();
    EXPECT_FALSE(EncodeDirectoryList({address}, &error)) << address;
    EXPECT_NE(error.find("255"), std::string::npos) << error;
  }
}

TEST(ShippedDirectoryList, EveryBuiltInLabelNamesItsOwnDirectory) {
  auto lines = ReadLines(QUILLORN_SOURCE_DIR "/data/directories.txt");
  ASSERT_TRUE(lines);
  std::vector<std::string> addresses;
  for (const auto& line : *lines) {
    // Blank lines and lines starting with "#" are not addresses.
    if (!line.empty() && line[0] != '#') addresses.push_back(line);
  }
  EXPECT_GE(addresses.size(), 40u);
  std::string error;
  ASSERT_TRUE(EncodeDirectoryList(addresses, &error)) << error;

  DirectoryTable table;
  table.Fill(addresses.begin(), addresses.end());
  std::set<std::string> opened;
  for (std::string_view label : kBuiltInLabels) {
    const std::string address = FindDirectoryAddress(table, label);
    const std::string host = address.substr(0, address.find('/', 7));
    EXPECT_NE(host.find(label), std::string::npos) << label << " opens " << address;
    opened.insert(address);
  }
  // The set holds each address once. Two labels opening the same address would make it smaller
  // than the list of labels.
  EXPECT_EQ(opened.size(), kBuiltInLabels.size());
}

}  // namespace
}  // namespace quillorn
