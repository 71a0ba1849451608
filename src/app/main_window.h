// The main window: the embedded browser, the directory list, the progress bar
// and the buttons "Next" and "Add Links", under a menu bar.
#pragma once

#include <memory>
#include <ostream>

#include <glib/gi18n.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/overlay.h>
#include <gtkmm/popovermenubar.h>
#include <gtkmm/progressbar.h>

#include "app/control_area.h"
#include "app/desktop_browser.h"
#include "app/program_state.h"
#include "app/progress_model.h"
#include "automation/fill_message.h"
#include "automation/fill_note.h"
#include "automation/fill_report.h"
#include "automation/find_bar.h"
#include "automation/webkit_browser.h"
#include "base/program_folder.h"
#include "checks/checked_file.h"
#include "checks/listings_file.h"
#include "checks/site_check.h"
#include "directories/directory_list_box.h"
#include "directories/directory_navigator.h"
#include "records/submission_log.h"

namespace quillorn {

class CheckDirectoriesDialog;
class SubmissionsWindow;

class MainWindow : public Gtk::ApplicationWindow {
 public:
  MainWindow(const ProgramFiles& files, ProgramState& state, std::ostream& diagnostics,
             DesktopBrowser& desktop = SystemDesktopBrowser());
  ~MainWindow() override;

  // The window's load step: start-up. Runs once, before the window is shown.
  void Load();

  WebKitBrowser& browser() { return browser_; }
  // The find bar over the page (Ctrl+F).
  FindBar& find_bar() { return find_bar_; }
  DirectoryListBox& directory_list() { return directory_list_; }
  Gtk::Button& next_button() { return next_button_; }
  Gtk::ProgressBar& progress_bar() { return progress_bar_; }
  Gtk::Button& add_links_button() { return add_links_button_; }
  const ControlArea& control_area() const { return *area_; }

  // "Add Links": the dialog, then the list rebuilt however it closed.
  void OnAddLinksClicked();
  // What follows the dialog: the list made to hold the built-in labels and
  // the lines of "addedlinks.txt" again (those lines are appended to the table
  // again), changed only where it differs, so that the current entry and the
  // scroll position stay.
  void RebuildDirectoryList();
  // Delete or "Remove" on list entry `index`: for an added link, asks, then
  // takes its line out of "addedlinks.txt" and the entry out of the list,
  // which keeps its place; a failure is told and changes nothing. The
  // built-in labels cannot be removed.
  void AskToRemoveEntry(int index);

  // The browser's load progress, in percent of `progress_max`.
  void OnProgressChange(int32_t progress, int32_t progress_max);

  // "Check Directories...": the dialog checks every entry's address; when it
  // closes, the list marks again from "checked.txt". Closing the window (or
  // its going) stops a check that runs, keeping what it found.
  void OnCheckDirectories();
  // How the check asks (tests shorten the time limit); the browser's user
  // agent when none is given.
  void set_check_options(SiteCheckOptions options) { check_options_ = std::move(options); }
  // Reads "checked.txt" again and marks the list by it.
  void LoadCheckMarks();
  // The words of the warning mark of list entry `index` ("" for none).
  std::string CheckWarningOf(int index) const;

  // "Submissions...": the window of what was sent and its listings, over this
  // one and not modal; one at a time (asked again, it comes to the front).
  // Closing this window closes it, stopping a verification that runs and
  // keeping what it found.
  void OnSubmissions();
  // The open "Submissions" window, or null.
  SubmissionsWindow* submissions_window() { return submissions_window_.get(); }
  // Reads "listings.txt" again and marks the list by it.
  void LoadListingMarks();
  // The listing mark of list entry `index`: what the latest verification of
  // the active profile's listing on its directory found.
  ListingMark ListingOf(int index) const;
  // Makes current the first list entry whose address is `address`, as a
  // click on it does; false when no entry has it.
  bool MakeDirectoryCurrent(const std::string& address);

  // Runs when a page has finished loading: fills it from the active profile.
  void FillFormFields();
  // "Fill Again" (the page menu, Ctrl+Shift+F): fills every control of the
  // shown page from the active profile now, by the same rules, those filled
  // before too.
  void FillAgain();
  // "Undo Fill" (the page menu, Ctrl+Shift+Z): puts back what the page's last
  // fill changed, except in controls the user changed since. With
  // `outside_text_boxes` (the key in the page), while the page's focus is in
  // a text box the key is the text's own Redo instead.
  void UndoFill(bool outside_text_boxes);
  // The note over the bottom of the page after a fill.
  FillNote& fill_note() { return fill_note_; }
  // Runs with what each undo did (for tests).
  sigc::signal<void(const UndoReport&)>& signal_undone() { return undone_; }
  // Runs with the extension's report after each fill of a loaded page, and
  // after each fill of controls that arrived later (for tests).
  sigc::signal<void(const FillReport&)>& signal_filled() { return filled_; }
  sigc::signal<void(const FillReport&)>& signal_late_filled() { return late_filled_; }

  // The user submitted a form that the fill wrote into, on the page at
  // `page_address`: when it is on the site of the directory made current
  // last, and a profile is chosen, a line goes to "submitted.txt" and the
  // directory's entry is marked; a line that is there already (the same day,
  // profile and directory) is not written again. A failed append is told in
  // a message, unless that message is open already.
  void RecordSubmission(const std::string& page_address);
  const SubmissionLog& submissions() const { return submissions_; }
  // The date of the active profile's latest submission to the directory of
  // list entry `index`, if any.
  std::optional<std::string> SubmittedOn(int index) const;

 private:
  void BuildMenus();
  // Takes the added link of entry `index`, which reads `label`, out of the
  // file and the list, once the user has said so.
  void RemoveEntry(int index, const std::string& label);
  // The browser's keys, while the page or the directory list has the focus:
  // Alt+Left/Alt+Right back and forward, F5/Ctrl+R reload, Escape stops a
  // load, Ctrl+plus/Ctrl+minus/Ctrl+0 zoom, Ctrl+F opens the find bar,
  // Ctrl+Shift+F fills again, Ctrl+Shift+Z undoes the fill. True when the key
  // was taken.
  bool OnBrowserKey(guint keyval, Gdk::ModifierType state);
  // The mouse's back and forward buttons over the page. True when `button`
  // was one of them.
  bool OnBrowserButton(unsigned button);
  // A message the page's extension sent unasked.
  void OnPageMessage(const std::string& name, GVariant* parameters);
  // What the fill writes: the active profile, its choices, and the password
  // only for a page on the site of the directory made current last.
  FillValues CurrentFillValues();
  // Sends a fill message (the load's or Fill Again's) with the values now.
  void SendFill(const char* message);
  // After each fill: the note, what Undo Fill can do, the tests' signals.
  void OnFilled(const FillReport& report, bool late);
  // The menu items: "Exit", "Select...", "Online Help", "Home Page", "About".
  void OnExit();
  void OnSelectProfile();
  void OnOnlineHelp();
  void OnHomePage();
  void OnAbout();
  // Stops the check of the open "Check Directories" dialog, if any, and
  // closes the "Submissions" window, stopping its verification.
  void StopCheck();

  const ProgramFiles files_;
  ProgramState& state_;
  std::ostream& diagnostics_;
  DesktopBrowser& desktop_;

  WebKitBrowser browser_;
  FindBar find_bar_{browser_.view()};
  FillNote fill_note_;
  // Whether the shown page's last fill changed a control that Undo Fill can
  // put back.
  bool fill_undoable_ = false;
  // The page with the find bar and the fill's note over it, where the layout
  // rule puts the page.
  Gtk::Overlay browser_area_;
  DirectoryListBox directory_list_;
  Gtk::Button next_button_{_("Next")};
  Gtk::ProgressBar progress_bar_;
  // TRANSLATORS: the main window's button, which has little room.
  Gtk::Button add_links_button_{C_("main window button", "Add Links")};

  DirectoryNavigator navigator_;
  ProgressModel progress_;
  SubmissionLog submissions_;
  // Whether the message that a submission could not be recorded is open.
  bool record_failure_shown_ = false;
  CheckedLog checked_;
  CheckDirectoriesDialog* check_dialog_ = nullptr;  // while open
  SiteCheckOptions check_options_;
  // Filled in for a check's and a verification's requests.
  SiteCheckOptions RequestOptions();
  ListingsLog listings_;
  std::unique_ptr<SubmissionsWindow> submissions_window_;
  sigc::connection submissions_hidden_;
  std::unique_ptr<Gtk::PopoverMenuBar> menu_bar_;
  Gtk::Box content_{Gtk::Orientation::VERTICAL};
  std::unique_ptr<ControlArea> area_;
  sigc::signal<void(const FillReport&)> filled_;
  sigc::signal<void(const FillReport&)> late_filled_;
  sigc::signal<void(const UndoReport&)> undone_;
};

}  // namespace quillorn
