// Build tool: quillorn-encode-dirlist SOURCE OUTPUT
// SOURCE holds one address per line ("http://host/path"); lines that are
// empty or begin with "#" are notes for the maintainer and are left out.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "base/text_file.h"
#include "directories/directory_list_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: quillorn-encode-dirlist SOURCE OUTPUT\n";
    return 2;
  }
  auto lines = quillorn::ReadLines(argv[1]);
  if (!lines) {
    std::cerr << "quillorn-encode-dirlist: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::vector<std::string> addresses;
  for (const std::string& line : *lines) {
    if (line.empty() || line[0] == '#') continue;
    addresses.push_back(line);
  }
  std::string error;
  auto bytes = quillorn::EncodeDirectoryList(addresses, &error);
  if (!bytes) {
    std::cerr << "quillorn-encode-dirlist: " << error << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << *bytes;
  if (!out.flush()) {
    std::cerr << "quillorn-encode-dirlist: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
