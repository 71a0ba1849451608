// The note over the bottom of the page after a fill (fill_note_text.h says
// what it says). It is no dialog and takes no focus; it goes by itself after
// a few seconds, and stays while the pointer is on it. A screen reader hears
// it as a status: a label of that role whose name is the text, told when it
// changes.
#pragma once

#include <string>

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

namespace quillorn {

class FillNote : public Gtk::Box {
 public:
  FillNote();
  ~FillNote() override;
  FillNote(const FillNote&) = delete;
  FillNote& operator=(const FillNote&) = delete;

  // Shows `text` (valid UTF-8) for `seconds`, in place of what it showed.
  void Show(const std::string& text);
  // How long the note stays once shown, and once the pointer leaves it.
  void set_seconds(unsigned shown, unsigned after_pointer) {
    shown_seconds_ = shown;
    after_pointer_seconds_ = after_pointer;
  }
  std::string text() const;

 private:
  void HideAfter(unsigned seconds);

  Gtk::Label* label_ = nullptr;  // made with the status role, owned by the box
  sigc::connection timer_;
  bool pointer_inside_ = false;
  unsigned shown_seconds_ = 6;
  unsigned after_pointer_seconds_ = 3;
};

}  // namespace quillorn
