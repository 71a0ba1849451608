#include "profiles/profile_list_dialog.h"

#include <memory>
#include <string>

#include "app/modal.h"
#include "app/styles.h"
#include "profiles/profile_editor_dialog.h"
#include "profiles/profile_file.h"
#include "profiles/profile_mode.h"
#include "profiles/profile_store.h"
#include "profiles/profile_unwrap.h"

namespace quillorn {

Form2::Form2(const ProgramFiles& files, ProgramState& state) : files_(files), state_(state) {
  InstallStyles();
  set_title("URLs");
  set_name("Form2");
  set_resizable(false);
  add_css_class("dialog-font");
  add_css_class("profile-dialog");
  layout_.set_size_request(320, 288);

  List1.set_size_request(293, 212);
  Label1.set_size_request(157, 13);
  Label1.set_xalign(0);
  struct Place {
    Gtk::Button* button;
    int left, width;
  };
  const Place buttons[] = {{&Command1, 12, 49},
                           {&Command2, 72, 53},
                           {&Command3, 136, 49},
                           {&Command4, 196, 53},
                           {&Command5, 260, 49}};

  // Children in tab order: the list, its label, then the buttons.
  layout_.put(List1, 12, 28);
  layout_.put(Label1, 12, 8);
  for (const Place& p : buttons) {
    p.button->set_size_request(p.width, 21);
    p.button->add_css_class("compact");
    layout_.put(*p.button, p.left, 252);
  }
  set_child(layout_);

  Command1.signal_clicked().connect(sigc::mem_fun(*this, &Form2::Command1_Click));
  Command2.signal_clicked().connect(sigc::mem_fun(*this, &Form2::Command2_Click));
  Command3.signal_clicked().connect(sigc::mem_fun(*this, &Form2::Command3_Click));
  Command4.signal_clicked().connect(sigc::mem_fun(*this, &Form2::Command4_Click));
  Command5.signal_clicked().connect(sigc::mem_fun(*this, &Form2::Command5_Click));

  Form_Load();
  Gtk::ListBoxRow* selected = List1.list_box().get_selected_row();
  if (selected != nullptr) {
    selected->grab_focus();
  } else {
    List1.list_box().grab_focus();
  }
}

void Form2::Form_Load() {
  for (const std::string& name : ListProfileNames(files_.ProfileFolder())) List1.Add(name);
  List1.Select(List1.Preselected(state_.ActiveProfile.Title));
}

void Form2::Command1_Click() {
  state_.ProfileMode = profile_mode::kAdd;
  ShowModal(std::make_unique<Form4>(files_, state_, List1), *this);
}

void Form2::Command2_Click() {
  state_.ProfileMode = profile_mode::kEdit;
  const int selected = List1.Selected();
  if (selected < 0) return;  // the list is empty (or nothing is selected)
  const RawProfileValues raw = ReadProfileFile(files_.ProfileFolder(), List1.Text(selected));
  auto editor = std::make_unique<Form4>(files_, state_, List1);
  // A missing or too short value leaves the box at its default.
  for (int k = 0; k < SiteProfile::kFieldCount; ++k) {
    std::string value;
    if (UnwrapRawValue(raw.values[k], value)) editor->SetBoxText(k, value);
  }
  ShowModal(std::move(editor), *this);
}

void Form2::Command3_Click() {
  const int selected = List1.Selected();
  if (selected < 0) return;  // the list is empty (or nothing is selected)
  // A file that is already gone still loses its entry.
  DeleteProfileFile(files_.ProfileFolder(), List1.Text(selected));
  List1.Remove(selected);
  List1.Select(SelectionAfterRemoval(selected, List1.Count()));
}

void Form2::Command4_Click() {
  state_.ProfileMode = profile_mode::kEdit;
  const int selected = List1.Selected();
  if (selected >= 0) {
    ApplyRawValues(ReadProfileFile(files_.ProfileFolder(), List1.Text(selected)),
                   state_.ActiveProfile);
  }
  close();
}

void Form2::Command5_Click() { close(); }

}  // namespace quillorn
