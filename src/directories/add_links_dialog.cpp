#include "directories/add_links_dialog.h"

#include "app/accessible_label.h"
#include "app/display_text.h"
#include "app/modal.h"
#include "directories/added_links_file.h"

namespace quillorn {

Form3::Form3(std::filesystem::path added_links_file) : file_(std::move(added_links_file)) {
  set_title("Add Links");
  set_name("Form3");
  set_resizable(false);
  add_css_class("dialog-font");
  layout_.set_size_request(351, 272);

  Label1.set_size_request(313, 17);
  Label1.set_xalign(0);
  Text1.set_wrap_mode(Gtk::WrapMode::NONE);
  Text1.set_monospace(false);
  Text1.get_buffer()->set_text("http://\n");
  SetAccessibleLabel(Text1, "Links");
  scroller_.set_policy(Gtk::PolicyType::ALWAYS, Gtk::PolicyType::ALWAYS);
  scroller_.set_has_frame(true);
  scroller_.set_child(Text1);
  scroller_.set_size_request(333, 189);
  for (Gtk::Button* b : {&Command1, &Command2}) {
    b->set_size_request(81, 21);
    b->add_css_class("compact");
  }

  // Tab order: the text box, "OK", "Cancel". Enter in the box starts a line.
  layout_.put(Label1, 8, 12);
  layout_.put(scroller_, 8, 36);
  layout_.put(Command1, 76, 240);
  layout_.put(Command2, 196, 240);
  set_child(layout_);

  Command1.signal_clicked().connect(sigc::mem_fun(*this, &Form3::OnOk));
  Command2.signal_clicked().connect([this] { close(); });
  Text1.grab_focus();
}

void Form3::OnOk() {
  auto buffer = Text1.get_buffer();
  const std::string typed = buffer->get_text(buffer->begin(), buffer->end(), true);
  std::string error;
  if (!AppendTypedLinks(file_, typed, &error)) {
    ShowError(*this, "The links could not be added.",
              DisplayText("Writing " + file_.string() + " failed: " + error +
                          ". Nothing was added; your text is still here."));
    return;
  }
  close();
}

}  // namespace quillorn
