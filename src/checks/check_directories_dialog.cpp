/*
 * Runs one check of a list of addresses, from the window's construction to the final write.
 * Verdicts arrive in OnResult, which puts them in found_, unsaved_ and the tally; one timer
 * redraws the figures and another moves unsaved_ into the file. Stop ends the check early, and
 * OnDone halts both timers, merges found_ into the file and emits finished_. The timers and the
 * check's callbacks hold a pointer to the dialog, so the destructor ends them before the widgets
 * go.
 */
#include "checks/check_directories_dialog.h"

#include <glib/gi18n.h>
#include <glibmm/main.h>

#include "base/display_text.h"
#include "records/record_date.h"
#include "records/submission_log.h"
#include "widgets/accessible_label.h"
#include "widgets/modal.h"
#include "widgets/scaled_layout.h"

namespace quillorn {

namespace {

// How often a running check's verdicts go to "checked.txt".
constexpr unsigned kAppendEverySeconds = 2;

}  // namespace

// targets_ is declared before tally_, so the tally takes its total from the member already filled,
// not from the parameter that was moved away.
CheckDirectoriesDialog::CheckDirectoriesDialog(std::vector<CheckTarget> targets,
                                               std::filesystem::path checked_file,
                                               SiteCheckOptions options)
    : targets_(std::move(targets)),
      checked_file_(std::move(checked_file)),
      date_(LocalDate()),
      tally_(targets_.size()) {
  set_title(_("Check Directories"));
  set_name("check-directories-dialog");
  add_css_class("dialog-font");
  set_default_size(ScaledLength(520, DesktopTextScale()), ScaledLength(400, DesktopTextScale()));

  progress_bar_.set_show_text(true);
  progress_bar_.set_text(tally_.ProgressText());
  SetAccessibleLabel(progress_bar_, _("Directories checked"));
  // A screen reader hears the bar's text as its description (GTK gives the
  // text itself no accessible form).
  SetAccessibleDescription(progress_bar_, tally_.ProgressText());
  counts_label_.set_xalign(0);
  counts_label_.set_wrap(true);
  problems_caption_.set_xalign(0);
  problems_.set_selection_mode(Gtk::SelectionMode::NONE);
  SetAccessibleLabel(problems_, _("Entries that did not answer well"));
  scroller_.set_child(problems_);
  scroller_.set_vexpand(true);
  scroller_.set_has_frame(true);
  stop_button_.set_halign(Gtk::Align::END);
  stop_button_.set_hexpand(true);
  buttons_.append(stop_button_);
  buttons_.append(close_button_);
  for (Gtk::Widget* widget : std::initializer_list<Gtk::Widget*>{
           &progress_bar_, &counts_label_, &problems_caption_, &scroller_, &buttons_}) {
    content_.append(*widget);
  }
  content_.set_margin(12);
  set_child(content_);

  stop_button_.signal_clicked().connect([this] { Stop(); });
  close_button_.signal_clicked().connect([this] { close(); });
  // Closing ends the check first, keeping what was found.
  signal_close_request().connect(
      [this] {
        Stop();
        // False lets the window go on closing; true would keep it open.
        return false;
      },
      false);

  std::vector<std::string> addresses;
  addresses.reserve(targets_.size());
  // The addresses keep the order of targets_, because OnResult uses the check's index to find the
  // target again.
  for (const CheckTarget& target : targets_) addresses.push_back(target.address);
  check_ = std::make_unique<SiteCheck>(
      std::move(addresses), std::move(options),
      [this](std::size_t index, const Verdict& verdict) { OnResult(index, verdict); },
      [this] { OnDone(); });
  append_timer_ = Glib::signal_timeout().connect_seconds(
      [this] {
        AppendFound();
        // True keeps the timer repeating until OnDone or the destructor disconnects it.
        return true;
      },
      kAppendEverySeconds);
  // Started last, so that Stop finds check_ set and OnDone has a running append_timer_ to
  // disconnect.
  check_->Start();
}

// Closing has stopped the check and written what was found; a dialog deleted
// unclosed drops its requests, keeping what was appended.
CheckDirectoriesDialog::~CheckDirectoriesDialog() {
  progress_update_.disconnect();
  append_timer_.disconnect();
  // Members are destroyed in reverse order of declaration, which would take the widgets before
  // check_. Resetting it here ends the check while all that its callbacks use still exists.
  check_.reset();
}

void CheckDirectoriesDialog::Stop() {
  if (check_) check_->Stop();
}

void CheckDirectoriesDialog::AppendFound() {
  std::string error;
  // What could not be appended is tried again, and is in the write at the end.
  if (AppendCheckedRecords(checked_file_, unsaved_, error)) unsaved_.clear();
}

void CheckDirectoriesDialog::ShowProgress() {
  // Drops an update still waiting when OnDone calls this; run later, it would replace the closing
  // description with the bare progress text. Called from the timer itself, it ends a connection
  // that was about to end anyway.
  progress_update_.disconnect();
  progress_bar_.set_text(tally_.ProgressText());
  SetAccessibleDescription(progress_bar_, tally_.ProgressText());
  // An empty check counts as complete, which also avoids dividing 0 by 0; 30 of 120 gives 0.25.
  progress_bar_.set_fraction(tally_.Total() == 0 ? 1.0
                                                 : static_cast<double>(tally_.Checked()) /
                                                       static_cast<double>(tally_.Total()));
  counts_label_.set_text(tally_.CountsText());
}

void CheckDirectoriesDialog::OnResult(std::size_t index, const Verdict& verdict) {
  const CheckTarget& target = targets_[index];
  // found_ keeps the whole check for the merge at the end, while unsaved_ holds what the next
  // append has to write.
  found_.Add({date_, verdict, target.address});
  unsaved_.push_back({date_, verdict, target.address});
  tally_.Add(verdict);
  // The first result starts a wait of 100 milliseconds, and those that come meanwhile only change
  // the tally. One redraw then shows them together.
  if (!progress_update_.connected()) {
    progress_update_ = Glib::signal_timeout().connect(
        [this] {
          ShowProgress();
          return false;
        },
        100);
  }
  // An address that answers is already recorded and counted above; the list below shows just the
  // problems.
  if (verdict.kind == VerdictKind::kAnswers) return;
  std::string line = target.label + " \u2014 " + ShownVerdictWord(verdict);
  if (!verdict.detail.empty()) line += ": " + ShownDetail(verdict.detail);
  auto* label = Gtk::make_managed<Gtk::Label>(DisplayLine(line));
  label->set_xalign(0);
  label->set_ellipsize(Pango::EllipsizeMode::END);
  label->set_tooltip_text(DisplayLine(target.address));
  problems_.append(*label);
  // Screen readers name the line's row by its text.
  if (Gtk::Widget* row = label->get_parent()) SetAccessibleLabel(*row, label->get_text().c_str());
}

void CheckDirectoriesDialog::OnDone() {
  stop_button_.set_sensitive(false);
  // Stopped before the merge, so that no timed append can follow it and add the same records
  // again.
  append_timer_.disconnect();
  ShowProgress();
  // A screen reader hears that the check is over, as a sighted user sees it
  // in the "Stop" button that no longer works.
  const std::string progress = tally_.ProgressText();
  const std::string counts = tally_.CountsText();
  // Judged by the counts, not by whether Stop was called: 40 of 100 reads as stopped, while a
  // check stopped after its last verdict reads as ended.
  const bool ended = tally_.Checked() == tally_.Total();
  const Glib::ustring said =
      counts.empty()
          ? Glib::ustring::compose(
                ended ? _("The check has ended: %1.") : _("The check was stopped: %1."), progress)
          : Glib::ustring::compose(
                ended ? _("The check has ended: %1; %2.") : _("The check was stopped: %1; %2."),
                progress, counts);
  SetAccessibleDescription(progress_bar_, said.c_str());
  std::string error;
  if (MergeIntoCheckedFile(checked_file_, found_, error)) {
    unsaved_.clear();
  } else {
    // The timed appends have already emptied unsaved_ of earlier verdicts, so this tries just
    // those still missing from the file.
    AppendFound();
    ShowError(*this, _("The results could not be kept."),
              Glib::ustring::compose(_("Writing %1 failed: %2"),
                                     DisplayText(checked_file_.string()), DisplayText(error)));
  }
  // Emitted whether or not the write worked, once the attempt is over.
  finished_.emit();
}

}  // namespace quillorn
