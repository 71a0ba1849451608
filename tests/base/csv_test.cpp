/*
 * Checks the CSV writer twice: against literal records, and by letting Python's csv module read
 * back a file of awkward rows. CsvRecord's output for the rows is joined into one file, and the
 * same rows are spelled out in hex as the text the Python script should print. The two texts must
 * match exactly, so a lost, added or altered byte shows.
 */
#include "base/csv.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace quillorn {
namespace {

using testing::TempFolder;
using testing::WriteFile;
using Rows = std::vector<std::vector<std::string>>;

// Each field of each row as Python's csv module reads the file, in hex so
// that any byte comes through the pipe unharmed.
constexpr char kReader[] = R"(import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    for row in csv.reader(f):
        print('|'.join(':' + field.encode('utf-8').hex() for field in row))
)";

// The loop variable is unsigned because a negative char would make c >> 4 a negative index. Byte
// 0xf0 gives "f0".
std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// GLib takes the arguments as mutable strings, hence the local copies. A failed start or a failing
// script is reported as a test failure, and the caller still gets a string to compare.
std::string PythonReads(const std::filesystem::path& file) {
  std::string script = kReader;
  std::string path = file.string();
  char python[] = "python3";
  char dash_c[] = "-c";
  char* argv[] = {python, dash_c, script.data(), path.data(), nullptr};
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  const bool ran = g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                                &err, &status, &error);
  std::string result;
  if (!ran) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
  } else {
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << err;
    result = out;
  }
  // Both start as null and g_free accepts null, so this also holds when the program never started.
  g_free(out);
  g_free(err);
  return result;
}

TEST(Csv, EveryFieldIsQuotedAndItsQuotesDoubled) {
  EXPECT_EQ(CsvRecord({"a", "", "say \"hi\""}), "\"a\",\"\",\"say \"\"hi\"\"\"\r\n");
  // Without the quotes this record would be a blank line, which Python reads as a row with no
  // fields.
  EXPECT_EQ(CsvRecord({""}), "\"\"\r\n");
}

TEST(Csv, PythonsCsvModuleReadsBackExactlyTheRowsWritten) {
  const Rows rows = {
      {"profile", "directory", "address"},
      {"a, b", "\"quoted\"", "\"", "\"\""},
      {"line\r\nbreak", "lf\nonly", "cr\ronly", "ends with\r\n"},
      {"tab\there", "\t", " leading and trailing "},
      {"Grüße", "日本語のサイト", "emoji \xf0\x9f\x98\x80", "–"},
      {"", "", ""},
      {""},
      {"=1+2", "-3", "'quote", "#x"},
  };
  std::string bytes;
  std::string expected;
  for (const auto& row : rows) {
    bytes += CsvRecord(row);
    // The colon before every field keeps a row of one empty field, ":", apart from a row without
    // fields. The fields "a, b" and a single quote become ":612c2062|:22".
    for (std::size_t i = 0; i < row.size(); ++i) {
      expected += (i > 0 ? "|:" : ":") + Hex(row[i]);
    }
    expected += '\n';
  }
  TempFolder folder;
  WriteFile(folder / "rows.csv", bytes);
  EXPECT_EQ(PythonReads(folder / "rows.csv"), expected);
}

}  // namespace
}  // namespace quillorn
