// "Check Directories": asks every address of the list once (site_check.h),
// showing "N of M checked", the count of each verdict and the entries that did
// not answer well. A screen reader hears the count as the progress bar's
// description, and at the end whether the check ended or was stopped, with
// the counts. What is found goes to the end of "checked.txt" every few
// seconds while the check runs (a program that ends unexpectedly keeps all
// but the last few seconds of it). "Stop", closing the dialog or closing the
// program ends every request at once; then what was found replaces its
// addresses' lines of "checked.txt" as the file is at that moment, in one
// atomic write (checked_file.h).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glib/gi18n.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include "checks/check_targets.h"
#include "checks/checked_file.h"
#include "checks/site_check.h"
#include "widgets/dialog_window.h"

namespace quillorn {

class CheckDirectoriesDialog : public DialogWindow {
 public:
  // Starts checking `targets` at once; results go to `checked_file`.
  CheckDirectoriesDialog(std::vector<CheckTarget> targets, std::filesystem::path checked_file,
                         SiteCheckOptions options);
  ~CheckDirectoriesDialog() override;

  Gtk::ProgressBar& progress_bar() { return progress_bar_; }
  Gtk::Label& counts_label() { return counts_label_; }
  Gtk::ListBox& problems() { return problems_; }
  Gtk::Button& stop_button() { return stop_button_; }
  Gtk::Button& close_button() { return close_button_; }
  bool checking() const { return check_ && check_->Running(); }
  // What "Stop" does: ends the check and keeps what was found.
  void Stop();

  // Runs when the check has ended (every verdict in, or stopped) and
  // "checked.txt" is written (for tests).
  sigc::signal<void()>& signal_finished() { return finished_; }

 private:
  void OnResult(std::size_t index, const Verdict& verdict);
  void OnDone();
  // Appends the verdicts not yet in "checked.txt".
  void AppendFound();
  // Brings the progress bar and the counts up to date with the tally.
  void ShowProgress();

  std::vector<CheckTarget> targets_;
  std::filesystem::path checked_file_;
  std::string date_;
  CheckedLog found_;                    // this check's verdicts
  std::vector<CheckedRecord> unsaved_;  // those not yet appended
  sigc::connection append_timer_;
  CheckTally tally_;
  std::unique_ptr<SiteCheck> check_;
  // Results come faster than anyone reads them: the figures are brought up
  // to date at most ten times a second, and at the end.
  sigc::connection progress_update_;

  Gtk::Box content_{Gtk::Orientation::VERTICAL, 8};
  Gtk::ProgressBar progress_bar_;
  Gtk::Label counts_label_;
  Gtk::Label problems_caption_{_("Entries that did not answer well:")};
  Gtk::ScrolledWindow scroller_;
  Gtk::ListBox problems_;
  Gtk::Box buttons_{Gtk::Orientation::HORIZONTAL, 8};
  Gtk::Button stop_button_{_("Stop")};
  Gtk::Button close_button_{_("Close")};
  sigc::signal<void()> finished_;
};

}  // namespace quillorn
