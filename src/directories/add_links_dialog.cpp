/*
 * Builds the link entry window, and on "OK" hands the whole text, unparsed, to AppendTypedLinks,
 * which writes it to the file. The file is untouched until then, and closing by "Cancel" writes
 * nothing. The outcome of the write decides whether the window closes or stays open for another
 * try.
 */
#include "directories/add_links_dialog.h"

#include <glib/gi18n.h>

#include "base/display_text.h"
#include "directories/added_links_file.h"
#include "widgets/accessible_label.h"
#include "widgets/modal.h"

namespace quillorn {

AddLinksDialog::AddLinksDialog(std::filesystem::path added_links_file)
    : file_(std::move(added_links_file)) {
  set_title(_("Add Links"));
  set_name("add-links-dialog");
  set_resizable(false);
  add_css_class("dialog-font");

  prompt_label_.set_xalign(0);
  links_view_.set_wrap_mode(Gtk::WrapMode::NONE);
  links_view_.set_monospace(false);
  // This starting text is ordinary buffer content, so it is appended too unless the user edits it.
  links_view_.get_buffer()->set_text("http://\n");
  SetAccessibleLabel(links_view_, _("Links"));
  scroller_.set_policy(Gtk::PolicyType::ALWAYS, Gtk::PolicyType::ALWAYS);
  scroller_.set_has_frame(true);
  scroller_.set_child(links_view_);
  for (Gtk::Button* b : {&ok_button_, &cancel_button_}) b->add_css_class("compact");

  // Tab order: the text box, "OK", "Cancel". Enter in the box starts a line.
  layout_.Put(prompt_label_, {8, 12, 313, 17});
  // Rectangles are x, y, width, height in the 351 by 272 layout: the box ends at 36 + 189 = 225,
  // above the buttons at 240.
  layout_.Put(scroller_, {8, 36, 333, 189});
  layout_.Put(ok_button_, {76, 240, 81, 21});
  layout_.Put(cancel_button_, {196, 240, 81, 21});
  set_child(layout_);

  ok_button_.signal_clicked().connect(sigc::mem_fun(*this, &AddLinksDialog::OnOk));
  cancel_button_.signal_clicked().connect([this] { close(); });
  // Focus can only be taken once set_child has put the box in this window.
  links_view_.grab_focus();
}

void AddLinksDialog::OnOk() {
  auto buffer = links_view_.get_buffer();
  const std::string typed = buffer->get_text(buffer->begin(), buffer->end(), true);
  const AppendResult appended = AppendTypedLinks(file_, typed);
  // file_as_before picks the message: if part of the text may remain in the file, a blind retry
  // could add links twice.
  if (!appended) {
    ShowError(*this, _("The links could not be added."),
              Glib::ustring::compose(
                  appended.file_as_before
                      ? _("Writing %1 failed: %2. Nothing was added; your text is still here.")
                      : _("Writing %1 failed: %2. Part of your text may have been added, and "
                          "could not be taken back: check the file before you add the links "
                          "again. Your text is still here."),
                  DisplayText(file_.string()), DisplayText(appended.error)));
    // Leaving before close() keeps the buffer, as both messages promise.
    return;
  }
  close();
}

}  // namespace quillorn
