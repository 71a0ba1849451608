#include "profiles/profile_editor_dialog.h"

#include "app/accessible_label.h"
#include "app/display_text.h"
#include "app/line_breaks.h"
#include "app/modal.h"
#include "app/styles.h"
#include "profiles/profile_file.h"
#include "profiles/profile_mode.h"
#include "profiles/profile_name.h"
#include "profiles/profile_store.h"

namespace quillorn {

namespace {

std::string ViewText(const Gtk::TextView& view) {
  auto buffer = view.get_buffer();
  return buffer->get_text(buffer->begin(), buffer->end(), true);
}

}  // namespace

Form4::Form4(const ProgramFiles& files, ProgramState& state, ProfileListBox& list)
    : files_(files), state_(state), list_(list) {
  InstallStyles();
  set_title("Information");
  set_name("Form4");
  set_resizable(false);
  add_css_class("dialog-font");
  add_css_class("profile-dialog");
  layout_.set_size_request(368, 378);

  Text2.set_text("http://");
  Text7.set_text("http://");
  for (Gtk::TextView* view : {&Text3, &Text4}) {
    view->set_wrap_mode(Gtk::WrapMode::WORD_CHAR);
    // Tab moves on to the next box, as in the single-line boxes.
    view->set_accepts_tab(false);
    view->set_left_margin(2);
  }
  scroller3_.set_child(Text3);
  scroller4_.set_child(Text4);
  for (Gtk::ScrolledWindow* scroller : {&scroller3_, &scroller4_}) {
    scroller->set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::ALWAYS);
    scroller->set_overlay_scrolling(false);  // the bar stays in view
    scroller->set_has_frame(true);
  }
  Label7.set_wrap(true);
  Label7.set_wrap_mode(Pango::WrapMode::WORD);

  struct Row {
    Gtk::Label* label;
    int label_top, label_width, label_height;
    Gtk::Widget* box;
    Gtk::Widget* named;  // what the label names for screen readers
    int box_top, box_height;
  };
  const Row rows[] = {
      {&Label1, 16, 29, 17, &Text1, &Text1, 12, 21},
      {&Label2, 48, 29, 13, &Text2, &Text2, 44, 21},
      {&Label3, 80, 53, 13, &scroller3_, &Text3, 76, 77},
      {&Label4, 164, 53, 13, &scroller4_, &Text4, 164, 41},
      {&Label5, 220, 57, 13, &Text5, &Text5, 216, 21},
      {&Label6, 252, 57, 13, &Text6, &Text6, 248, 19},
      {&Label7, 276, 57, 29, &Text7, &Text7, 280, 21},
  };

  // Children in tab order: "OK", "Cancel", then each label and its box.
  Command1.set_size_request(65, 21);
  Command2.set_size_request(61, 21);
  for (Gtk::Button* b : {&Command1, &Command2}) b->add_css_class("compact");
  layout_.put(Command1, 92, 344);
  layout_.put(Command2, 216, 344);
  for (const Row& r : rows) {
    r.label->set_size_request(r.label_width, r.label_height);
    r.label->set_xalign(0);
    r.label->set_yalign(0);
    layout_.put(*r.label, 12, r.label_top);
    r.box->set_size_request(277, r.box_height);
    layout_.put(*r.box, 76, r.box_top);
    SetAccessibleLabel(*r.named, r.label->get_text().c_str());
  }
  set_child(layout_);

  Command1.signal_clicked().connect(sigc::mem_fun(*this, &Form4::Command1_Click));
  Command2.signal_clicked().connect(sigc::mem_fun(*this, &Form4::Command2_Click));
  Command1.grab_focus();
}

void Form4::SetBoxText(int k, std::string_view value) {
  const std::string text = DisplayText(value);
  switch (k) {
    case 2:
      Text3.get_buffer()->set_text(ToLf(text));
      break;
    case 3:
      Text4.get_buffer()->set_text(ToLf(text));
      break;
    default: {
      Gtk::Entry* entries[] = {&Text1, &Text2, nullptr, nullptr, &Text5, &Text6, &Text7};
      if (k >= 0 && k < SiteProfile::kFieldCount) entries[k]->set_text(text);
    }
  }
}

SiteProfile Form4::Typed() const {
  return SiteProfile{Text1.get_text(),        Text2.get_text(), ToCrLf(ViewText(Text3)),
                     ToCrLf(ViewText(Text4)), Text5.get_text(), Text6.get_text(),
                     Text7.get_text()};
}

void Form4::Command1_Click() {
  const SiteProfile profile = Typed();
  // Nothing else happens unless the profile's file was written.
  if (!Save(profile)) return;
  if (state_.ProfileMode == profile_mode::kAdd) {
    list_.Add(profile.Title);
    list_.Select(list_.Count() - 1);
  }
  if (state_.ProfileMode == profile_mode::kEdit && list_.Count() > 0) {
    // The old file goes only now that the new one is safely written. When
    // the title still names the same file, that file already holds the new
    // values: deleting it and writing it once more could only lose it.
    const int edited = list_.Selected();
    if (edited >= 0) {
      const std::filesystem::path folder = files_.ProfileFolder();
      if (ProfileFilePath(folder, list_.Text(edited)) != ProfileFilePath(folder, profile.Title)) {
        DeleteProfileFile(folder, list_.Text(edited));
      }
      list_.Remove(edited);
    }
    list_.Add(profile.Title);
    list_.Select(list_.Count() - 1);
  }
  close();
}

void Form4::Command2_Click() { close(); }

bool Form4::Save(const SiteProfile& profile) {
  const ProfileFileResult result = WriteProfileFile(files_.ProfileFolder(), profile);
  if (result) return true;
  ShowError(*this, DisplayText("The profile \"" + profile.Title + "\" could not be saved."),
            DisplayText(result.reason + " Your input is still here: correct it and press OK " +
                        "again, or press Cancel."));
  return false;
}

}  // namespace quillorn
