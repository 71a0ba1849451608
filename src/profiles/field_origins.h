// The profile editor's boxes show each value made fit for display: bytes that
// are not UTF-8 become U+FFFD, and line breaks are the box's own. A box the
// user left alone must save the bytes it was given, not what it shows, or an
// edit without a change would rewrite the profile (and, through its title,
// rename its file). This remembers, box by box, what each box was given and
// what it then held.
#pragma once

#include <map>
#include <string>

namespace quillorn {

class FieldOrigins {
 public:
  // Box `box` was given `given` and then held `shown`.
  void Remember(int box, std::string given, std::string shown);
  // What box `box` saves when it holds `text`: the bytes it was given while it
  // still holds what it showed, else `text`. A box never given anything saves
  // its text.
  std::string Saved(int box, const std::string& text) const;
  // Whether box `box`, holding `text`, no longer holds what it showed.
  bool Changed(int box, const std::string& text) const;

 private:
  struct Origin {
    std::string given;
    std::string shown;
  };
  std::map<int, Origin> origins_;
};

}  // namespace quillorn
