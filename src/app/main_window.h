// `Form1`, the main window: the embedded browser, the directory list, the
// progress bar and the buttons "Next" and "Add Links", under a menu bar.
#pragma once

#include <memory>
#include <ostream>

#include <gtkmm/applicationwindow.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/progressbar.h>

#include "app/control_area.h"
#include "app/program_folder.h"
#include "app/program_state.h"
#include "automation/webkit_browser.h"
#include "directories/directory_list_box.h"
#include "directories/directory_navigator.h"

namespace quillorn {

class Form1 : public Gtk::ApplicationWindow {
 public:
  Form1(const ProgramFiles& files, ProgramState& state, std::ostream& diagnostics);
  ~Form1() override;

  // The window's load step: start-up. Runs once, before the window is shown.
  void Load();

  WebKitBrowser WebBrowser1;
  DirectoryListBox List1;
  Gtk::Button Command1{"Next"};
  Gtk::ProgressBar ProgressBar1;
  Gtk::Button Command2{"Add Links"};

  DirectoryNavigator& navigator() { return navigator_; }
  const ControlArea& control_area() const { return *area_; }

 private:
  void OnDocumentComplete();

  const ProgramFiles files_;
  ProgramState& state_;
  std::ostream& diagnostics_;
  DirectoryNavigator navigator_;
  Gtk::Box content_{Gtk::Orientation::VERTICAL};
  std::unique_ptr<ControlArea> area_;
};

}  // namespace quillorn
