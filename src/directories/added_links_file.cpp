#include "directories/added_links_file.h"

#include "app/line_breaks.h"
#include "app/text_file.h"

namespace quillorn {

bool AppendTypedLinks(const std::filesystem::path& file, std::string_view typed,
                      std::string* error) {
  return AppendToFile(file, ToCrLf(typed) + "\r\n", error);
}

}  // namespace quillorn
