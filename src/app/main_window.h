// `Form1`, the main window: the embedded browser, the directory list, the
// progress bar and the buttons "Next" and "Add Links", under a menu bar.
#pragma once

#include <memory>
#include <ostream>

#include <gtkmm/applicationwindow.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/popovermenubar.h>
#include <gtkmm/progressbar.h>

#include "app/control_area.h"
#include "app/desktop_browser.h"
#include "app/program_folder.h"
#include "app/program_state.h"
#include "app/progress_model.h"
#include "automation/fill_report.h"
#include "automation/webkit_browser.h"
#include "directories/directory_list_box.h"
#include "directories/directory_navigator.h"

namespace quillorn {

class Form1 : public Gtk::ApplicationWindow {
 public:
  Form1(const ProgramFiles& files, ProgramState& state, std::ostream& diagnostics,
        DesktopBrowser& desktop = SystemDesktopBrowser());
  ~Form1() override;

  // The window's load step: start-up. Runs once, before the window is shown.
  void Load();

  WebKitBrowser WebBrowser1;
  DirectoryListBox List1;
  Gtk::Button Command1{"Next"};
  Gtk::ProgressBar ProgressBar1;
  Gtk::Button Command2{"Add Links"};

  // Menu items.
  void mnuFileExit_Click();
  void mnuConDetail_Click();
  void mnuHelpOnline_Click();
  void mnuHelpWeb_Click();
  void mnuRunAbout_Click();

  // "Add Links": the dialog, then the list rebuilt however it closed.
  void Command2_Click();
  // ProgressChange of the browser.
  void OnProgressChange(int32_t progress, int32_t progress_max);

  // DocumentComplete: fills the page that has loaded from the active profile.
  void FillFormFields();
  // Runs with the extension's report after each fill (for tests).
  sigc::signal<void(const FillReport&)>& signal_filled() { return filled_; }

  const ControlArea& control_area() const { return *area_; }

 private:
  void BuildMenus();

  const ProgramFiles files_;
  ProgramState& state_;
  std::ostream& diagnostics_;
  DesktopBrowser& desktop_;
  DirectoryNavigator navigator_;
  ProgressModel progress_;
  std::unique_ptr<Gtk::PopoverMenuBar> menu_bar_;
  Gtk::Box content_{Gtk::Orientation::VERTICAL};
  std::unique_ptr<ControlArea> area_;
  sigc::signal<void(const FillReport&)> filled_;
};

}  // namespace quillorn
