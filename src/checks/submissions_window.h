// "Submissions": one row for each directory a profile was sent to
// (submission_rows.h), with what is known of its listing, over the main
// window and not modal. At the top the profile whose rows are shown (or all
// profiles') and a filter by listing state; the table sorts by any column and
// makes cells only for the rows in view. A row's listing page and note are
// edited in place and kept in "listings.txt" as each edit is committed (Enter
// or the focus leaving). Double-click or Enter on a row makes its directory
// current in the main window.
//
// "Verify Listings" verifies the rows shown, or the selected rows when
// several are selected (listing_verify.h), with "N of M verified" and the
// count of each state, which a screen reader hears as the progress bar's
// description; what is found goes to "listings.txt" every two seconds and
// at the end. A row whose profile is gone is not asked, and says so. "Stop",
// "Close" and closing the main window end every request at once and keep
// what was found. "Export..." writes the rows shown as CSV.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <giomm/liststore.h>
#include <glib/gi18n.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/columnview.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <gtkmm/filechoosernative.h>
#include <gtkmm/label.h>
#include <gtkmm/multiselection.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/sortlistmodel.h>
#include <gtkmm/stringlist.h>
#include <gtkmm/window.h>

#include "checks/listing_state.h"
#include "checks/listing_verify.h"
#include "checks/listings_file.h"
#include "checks/site_check.h"
#include "checks/submission_rows.h"

namespace quillorn {

class SubmissionItem;

// The site a profile's listing is looked for under.
struct ListingSite {
  std::string address;  // the profile's site address
  std::string title;    // the profile's title
};

// What the window reads, and what it asks of the main window.
struct SubmissionsSetup {
  std::filesystem::path submitted;  // "submitted.txt"
  std::filesystem::path checked;    // "checked.txt"
  std::filesystem::path listings;   // "listings.txt"
  // The profile whose rows are shown first; empty: all profiles'.
  std::string active_title;
  // A directory address's label in the list, or empty.
  std::function<std::string(std::string_view address)> label_of;
  // The profiles of the profile list now, by title: the choice offers them
  // (and those "submitted.txt" names), and a verification looks each row's
  // profile up in them.
  std::function<std::map<std::string, ListingSite>()> profile_sites;
  // Makes the list entry of the directory current, as a click in the list.
  std::function<void(const std::string& address)> make_current;
  // "listings.txt" was written.
  std::function<void()> listings_written;
  SiteCheckOptions options;
};

class SubmissionsWindow : public Gtk::Window {
 public:
  explicit SubmissionsWindow(SubmissionsSetup setup);
  ~SubmissionsWindow() override;

  // The rows shown, in the order shown.
  std::vector<SubmissionRow> ShownRows() const;
  // What a shown row tells besides its state ("its profile no longer
  // exists", why there was no answer), or empty.
  std::string DetailOf(unsigned position) const;
  // Shows the rows of the profile titled so (nothing: all profiles'); false
  // when the choice does not offer it.
  bool ShowProfile(const std::optional<std::string>& title);
  // Shows only the rows in that state (nothing: all states).
  void ShowState(std::optional<ListingKind> kind);
  // Sorts by a column, as a click on its header does.
  void SortBy(SubmissionColumn column, bool ascending);

  // Starts editing the listing page (kListingPage) or the note (kNote) of
  // shown row `position`, as a click on it does, and gives the entry; null
  // while the row is out of view.
  Gtk::Entry* StartEditing(unsigned position, SubmissionColumn column);
  // What double-click or Enter on shown row `position` does.
  void ActivateRow(unsigned position);

  // "Verify Listings": the selected rows when several are selected, else
  // every row shown.
  void Verify();
  // What "Stop" does: ends the verification and keeps what was found.
  void Stop();
  bool verifying() const { return verification_ && verification_->Running(); }
  // Writes the rows shown as CSV to `file` in one atomic write; false with
  // the reason in `error`.
  bool ExportTo(const std::filesystem::path& file, std::string& error) const;

  Gtk::DropDown& profile_choice() { return profile_choice_; }
  Gtk::DropDown& state_filter() { return state_filter_; }
  Gtk::ColumnView& table() { return table_; }
  Gtk::ProgressBar& progress_bar() { return progress_bar_; }
  Gtk::Label& counts_label() { return counts_label_; }
  Gtk::Button& verify_button() { return verify_button_; }
  Gtk::Button& stop_button() { return stop_button_; }
  Gtk::Button& export_button() { return export_button_; }
  Gtk::Button& close_button() { return close_button_; }

  // Runs when a verification has ended and "listings.txt" is written.
  sigc::signal<void()>& signal_finished() { return finished_; }

 private:
  void BuildTable();
  void LoadRows();
  void ShowRows();
  // Works out each row's rank in the order of window column `column`.
  void Rank(std::size_t column);
  // Compares two rows by their ranks in a column (a GtkCustomSorter's).
  static int CompareRanks(gconstpointer a, gconstpointer b, gpointer order);
  struct ColumnOrder {
    SubmissionsWindow* window;
    std::size_t column;
  };
  // Sorts the table again by the column it is sorted by, if any.
  void Resort();
  void OnProfileChosen();
  void Commit(SubmissionItem& item, SubmissionColumn column, const std::string& text);
  // Writes the changed records; a failure keeps them for the next write and,
  // with `tell`, says so.
  void WriteChanged(bool tell);
  void OnFound(std::size_t index, const ListingFound& found);
  void OnVerified();
  void ShowProgress();
  void SetBusy(bool busy);
  void OnExportClicked();

  SubmissionsSetup setup_;
  SubmissionLog sent_;
  CheckedLog checked_;
  ListingsLog listings_;
  std::vector<std::string> titles_;                  // of the profile choice, after "All profiles"
  std::vector<Glib::RefPtr<SubmissionItem>> items_;  // of the profile chosen
  std::optional<ListingKind> state_shown_;
  // Whether the rows' ranks in each column's order are up to date.
  std::array<bool, 7> ranked_{};
  // Records changed and not yet in the file, by profile title and address.
  std::map<std::pair<std::string, std::string>, ListingRecord> changed_;
  bool failure_shown_ = false;
  sigc::connection message_;

  std::vector<Glib::RefPtr<SubmissionItem>> verified_items_;  // by target index
  std::unique_ptr<ListingVerification> verification_;
  std::optional<ListingTally> tally_;
  std::size_t left_out_ = 0;  // rows of profiles that no longer exist
  std::string date_;
  sigc::connection write_timer_;
  sigc::connection progress_update_;
  Glib::RefPtr<Gtk::FileChooserNative> chooser_;

  Glib::RefPtr<Gio::ListStore<SubmissionItem>> store_;
  Glib::RefPtr<Gtk::SortListModel> sorted_;
  Glib::RefPtr<Gtk::MultiSelection> selection_;
  std::vector<Glib::RefPtr<Gtk::ColumnViewColumn>> columns_;  // Profile, then SubmissionColumn's
  Glib::RefPtr<Gtk::StringList> profile_names_;
  Glib::RefPtr<Gtk::StringList> state_names_;

  Gtk::Box content_{Gtk::Orientation::VERTICAL, 8};
  Gtk::Box choices_{Gtk::Orientation::HORIZONTAL, 8};
  Gtk::Label profile_caption_{_("Profile:")};
  Gtk::DropDown profile_choice_;
  Gtk::Label state_caption_{_("Listing:")};
  Gtk::DropDown state_filter_;
  Gtk::ScrolledWindow scroller_;
  Gtk::ColumnView table_;
  Gtk::ProgressBar progress_bar_;
  Gtk::Label counts_label_;
  Gtk::Box buttons_{Gtk::Orientation::HORIZONTAL, 8};
  Gtk::Button verify_button_{_("Verify Listings")};
  Gtk::Button stop_button_{_("Stop")};
  Gtk::Button export_button_{_("Export...")};
  Gtk::Button close_button_{_("Close")};
  sigc::signal<void()> finished_;
};

}  // namespace quillorn
