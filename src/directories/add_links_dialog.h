// "Add Links": the user types addresses, one per line; "OK" appends them to
// "addedlinks.txt".
#pragma once

#include <filesystem>

#include <glib/gi18n.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include "widgets/dialog_window.h"
#include "widgets/scaled_layout.h"

namespace quillorn {

class AddLinksDialog : public DialogWindow {
 public:
  explicit AddLinksDialog(std::filesystem::path added_links_file);

  Gtk::Label& prompt_label() { return prompt_label_; }
  Gtk::TextView& links_view() { return links_view_; }
  Gtk::Button& ok_button() { return ok_button_; }
  Gtk::Button& cancel_button() { return cancel_button_; }

  // "OK": appends the text and closes; on failure says why and stays open
  // with the text as typed.
  void OnOk();

 private:
  std::filesystem::path file_;
  Gtk::Label prompt_label_{_("Add links in the field, 1 link/1 line. \"http://\" is needed.")};
  Gtk::TextView links_view_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Button ok_button_{_("OK")};
  Gtk::Button cancel_button_{_("Cancel")};
  ScaledLayout layout_{351, 272};
};

}  // namespace quillorn
