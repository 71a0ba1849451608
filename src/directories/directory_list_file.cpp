#include "directories/directory_list_file.h"

#include <iterator>
#include <string>
#include <vector>

#include "base/text_file.h"
#include "directories/codec.h"

namespace quillorn {

DirectoryListLoad LoadDirectoryList(const std::filesystem::path& path, DirectoryTable& table) {
  DirectoryListLoad load;
  LineReader reader;
  if (!reader.Open(path)) return load;
  load.opened = true;

  std::vector<std::string> addresses;
  std::string line;
  while (reader.Next(line)) {
    // Lines beyond the capacity are still counted, so that the difference below gives the number
    // dropped.
    ++load.lines;
    if (addresses.size() < DirectoryTable::kCapacity) {
      addresses.push_back("http://" + DirectoryCodec::Decode(line, ListDepth));
    }
  }
  load.dropped = load.lines - addresses.size();
  table.Fill(std::make_move_iterator(addresses.begin()), std::make_move_iterator(addresses.end()));
  return load;
}

}  // namespace quillorn

namespace quillorn {

std::optional<std::string> EncodeDirectoryList(const std::vector<std::string>& addresses,
                                               std::string* error) {
  constexpr std::string_view kPrefix = "http://";
  std::string out;
  for (size_t i = 0; i < addresses.size(); ++i) {
    std::string_view address = addresses[i];
    auto fail = [&](const std::string& why) {
      if (error != nullptr)
        *error = "address " + std::to_string(i + 1) + " (" + addresses[i] + "): " + why;
      return std::nullopt;
    };
    if (address.substr(0, kPrefix.size()) != kPrefix) return fail("does not begin with http://");
    std::string encoded = DirectoryCodec::Encode(address.substr(kPrefix.size()), ListDepth);
    // Such a byte would split the line when read back: at depth 23, plain byte 242 becomes 10 (LF)
    // and 245 becomes 13 (CR).
    if (encoded.find_first_of("\r\n") != std::string::npos) {
      return fail("a byte would encode to CR or LF");
    }
    // Plain byte 255 would become 23, which decodes to 0. Plain byte 232 is refused too, since it
    // encodes to 255.
    if (encoded.find('\xff') != std::string::npos || address.find('\xff') != std::string::npos) {
      return fail("byte 255 cannot be encoded");
    }
    out += encoded;
    out += "\r\n";
  }
  return out;
}

}  // namespace quillorn
