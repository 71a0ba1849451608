/*
 * Shows the submissions in a sortable, filterable table, takes edits, runs verifications and
 * exports the rows. LoadRows makes one item a row from the logs, ShowRows puts those passing the
 * state filter into the store, and the sort model orders them by ranks that Rank works out on
 * demand. Edits and verification results both change the item, the listings log and changed_,
 * which WriteChanged empties into the listings file. Whatever changes sort values must clear
 * ranked_ before the next sort, or stale ranks decide the order.
 */
#include "checks/submissions_window.h"

#include <glib.h>
#include <glib/gi18n.h>

#include <algorithm>
#include <numeric>
#include <set>

#include <glibmm/main.h>
#include <gtkmm/dialog.h>
#include <gtkmm/signallistitemfactory.h>

#include "base/display_text.h"
#include "base/text_file.h"
#include "checks/submission_cells.h"
#include "records/record_date.h"
#include "widgets/accessible_label.h"
#include "widgets/modal.h"
#include "widgets/scaled_layout.h"

namespace quillorn {

namespace {

// How often a running verification's results go to "listings.txt".
constexpr unsigned kWriteEverySeconds = 2;

// Translated where the columns are made.
constexpr const char* kColumnTitles[kSubmissionColumnCount] = {
    N_("Profile"),  N_("Directory"),    N_("Sent"), N_("Listing"),
    N_("Verified"), N_("Listing page"), N_("Note")};
// In the order of the titles above. They add up to 910, so kWindowWidth is 910 + 2 + 24 = 936
// before the text scale.
constexpr int kColumnWidths[kSubmissionColumnCount] = {110, 170, 80, 150, 80, 170, 150};
// The window opens wide enough for every column (the table, its frame and
// the margins), and wider at a larger text scale: a table wider than its
// view would open under a right-to-left language with its first column cut
// at the window's edge, which GTK's column view does not scroll back to.
// The columns keep their widths at every scale, so that they fit a screen
// the window is clamped to.
constexpr int kWindowWidth =
    std::accumulate(std::begin(kColumnWidths), std::end(kColumnWidths), 0) + 2 + 2 * 12;

// The pointer is borrowed: it stays good as long as items_ or the store holds the item. A null
// object, as for a position past the end, gives null.
SubmissionItem* ItemOf(const Glib::RefPtr<Glib::ObjectBase>& object) {
  return dynamic_cast<SubmissionItem*>(object.get());
}

// For the sorter's C callback: finds the C++ object already tied to the GObject, without taking a
// reference.
SubmissionItem* ItemOf(gconstpointer object) {
  return dynamic_cast<SubmissionItem*>(
      Glib::ObjectBase::_get_current_wrapper(static_cast<GObject*>(const_cast<gpointer>(object))));
}

}  // namespace

// The logs are loaded before the choices and rows that are drawn from them. The choice handlers
// are connected after the first selections are set, and the final OnProfileChosen then fills the
// table; it needs the columns BuildTable made.
SubmissionsWindow::SubmissionsWindow(SubmissionsSetup setup) : setup_(std::move(setup)) {
  set_title(_("Submissions"));
  set_name("submissions-window");
  add_css_class("dialog-font");
  const double scale = DesktopTextScale();
  set_default_size(ScaledLength(kWindowWidth, scale), ScaledLength(480, scale));

  sent_.Load(setup_.submitted);
  checked_.Load(setup_.checked);
  listings_.Load(setup_.listings);

  // The profiles offered: those of the profile list and those that
  // "submitted.txt" names, in the list's order.
  std::set<std::string> titles;
  if (setup_.profile_sites) {
    for (const auto& [title, site] : setup_.profile_sites()) titles.insert(title);
  }
  for (const SubmissionRecord& sent : sent_.LatestSubmissions()) titles.insert(sent.title);
  if (!setup_.active_title.empty()) titles.insert(setup_.active_title);
  titles_.assign(titles.begin(), titles.end());
  // Titles whose collation keys are equal keep the set's byte order, so the list comes out the
  // same each time.
  std::stable_sort(titles_.begin(), titles_.end(), [](const std::string& a, const std::string& b) {
    return SortKey(a) < SortKey(b);
  });
  profile_names_ = Gtk::StringList::create({_("All profiles")});
  for (const std::string& title : titles_) profile_names_->append(DisplayLine(title));
  profile_choice_.set_model(profile_names_);
  const auto active = std::find(titles_.begin(), titles_.end(), setup_.active_title);
  // Position 0 is "All profiles", so the title at index 2 is choice 3. LoadRows and ShowProfile
  // count the same way.
  profile_choice_.set_selected(setup_.active_title.empty() || active == titles_.end()
                                   ? 0
                                   : static_cast<guint>(active - titles_.begin()) + 1);
  SetAccessibleLabel(profile_choice_, _("Profile"));

  state_names_ = Gtk::StringList::create({_("All states")});
  for (std::size_t k = 0; k < kListingKindCount; ++k) {
    state_names_->append(ShownListingKind(static_cast<ListingKind>(k)));
  }
  state_filter_.set_model(state_names_);
  state_filter_.set_selected(0);
  SetAccessibleLabel(state_filter_, _("Listing state"));

  choices_.append(profile_caption_);
  choices_.append(profile_choice_);
  choices_.append(state_caption_);
  choices_.append(state_filter_);

  BuildTable();
  scroller_.set_child(table_);
  scroller_.set_vexpand(true);
  scroller_.set_has_frame(true);

  progress_bar_.set_show_text(true);
  progress_bar_.set_text("");
  SetAccessibleLabel(progress_bar_, _("Listings verified"));
  counts_label_.set_xalign(0);
  counts_label_.set_wrap(true);
  stop_button_.set_sensitive(false);
  verify_button_.set_halign(Gtk::Align::START);
  export_button_.set_halign(Gtk::Align::START);
  stop_button_.set_halign(Gtk::Align::END);
  stop_button_.set_hexpand(true);
  buttons_.append(verify_button_);
  buttons_.append(export_button_);
  buttons_.append(stop_button_);
  buttons_.append(close_button_);
  for (Gtk::Widget* widget : std::initializer_list<Gtk::Widget*>{
           &choices_, &scroller_, &progress_bar_, &counts_label_, &buttons_}) {
    content_.append(*widget);
  }
  content_.set_margin(12);
  set_child(content_);

  profile_choice_.property_selected().signal_changed().connect([this] { OnProfileChosen(); });
  state_filter_.property_selected().signal_changed().connect([this] {
    const guint chosen = state_filter_.get_selected();
    // Undoes the shift by the "All states" entry: position 3 stands for the kind numbered 2.
    // Position 0 or no selection shows all kinds.
    state_shown_ = chosen == 0 || chosen == GTK_INVALID_LIST_POSITION
                       ? std::nullopt
                       : std::optional(static_cast<ListingKind>(chosen - 1));
    ShowRows();
  });
  verify_button_.signal_clicked().connect([this] { Verify(); });
  stop_button_.signal_clicked().connect([this] { Stop(); });
  export_button_.signal_clicked().connect([this] { OnExportClicked(); });
  close_button_.signal_clicked().connect([this] { close(); });
  // Closing ends a verification first, keeping what was found.
  signal_close_request().connect(
      [this] {
        Stop();
        // False lets the window go on closing.
        return false;
      },
      false);

  OnProfileChosen();
}

// The idle and timer callbacks hold this window, so they are cut off before its members go. The
// verification is dropped before the last write, which then takes in the results still waiting; a
// failure is not told, as there is no window left to tell it in.
SubmissionsWindow::~SubmissionsWindow() {
  message_.disconnect();
  progress_update_.disconnect();
  write_timer_.disconnect();
  verification_.reset();
  if (!changed_.empty()) WriteChanged(false);
}

void SubmissionsWindow::BuildTable() {
  store_ = Gio::ListStore<SubmissionItem>::create();
  // The view's sorter follows the column headings. The selection sits on top of the sorted model,
  // so a position in one is the same row in the other, which Verify and the methods taking a
  // position rely on.
  sorted_ = Gtk::SortListModel::create(store_, table_.get_sorter());
  selection_ = Gtk::MultiSelection::create(sorted_);
  table_.set_model(selection_);
  table_.set_show_column_separators(true);
  table_.set_reorderable(false);
  SetAccessibleLabel(table_, _("Submissions"));
  const SubmissionCell::Commit commit = [this](SubmissionItem& item, SubmissionColumn column,
                                               const std::string& text) {
    Commit(item, column, text);
  };
  for (std::size_t c = 0; c < kSubmissionColumnCount; ++c) {
    auto factory = Gtk::SignalListItemFactory::create();
    // Setup makes a cell for a fixed window column; bind and unbind then lend it to rows as they
    // come into and leave view.
    factory->signal_setup().connect([c, commit](const Glib::RefPtr<Gtk::ListItem>& item) {
      item->set_child(*SubmissionCell::Make(c, commit));
    });
    factory->signal_bind().connect([](const Glib::RefPtr<Gtk::ListItem>& item) {
      SubmissionCell* cell = SubmissionCell::Of(item->get_child());
      auto row = std::dynamic_pointer_cast<SubmissionItem>(item->get_item());
      if (cell != nullptr) cell->Bind(row);
    });
    factory->signal_unbind().connect([](const Glib::RefPtr<Gtk::ListItem>& item) {
      if (SubmissionCell* cell = SubmissionCell::Of(item->get_child())) cell->Unbind();
    });
    auto column = Gtk::ColumnViewColumn::create(_(kColumnTitles[c]), factory);
    column->set_resizable(true);
    column->set_fixed_width(kColumnWidths[c]);
    if (c == ColumnIndex(SubmissionColumn::kNote)) column->set_expand(true);
    // Each column sorts by the rows' ranks in its order (Rank), worked out
    // when the column is first sorted by after a change.
    column->set_sorter(Glib::wrap(GTK_SORTER(
        gtk_custom_sorter_new(&SubmissionsWindow::CompareRanks, new ColumnOrder{this, c},
                              [](gpointer order) { delete static_cast<ColumnOrder*>(order); }))));
    table_.append_column(column);
    // Kept by window column number even while the profile column is out of the table, so indexing
    // with ColumnIndex holds and LoadRows can put that column back.
    columns_.push_back(column);
  }
  table_.signal_activate().connect([this](guint position) { ActivateRow(position); });
}

void SubmissionsWindow::OnProfileChosen() {
  LoadRows();
  ShowRows();
}

// Makes new items, so their details start empty. The store still holds the old items afterwards,
// which is why ShowRows has to follow.
void SubmissionsWindow::LoadRows() {
  const guint chosen = profile_choice_.get_selected();
  std::optional<std::string> title;
  if (chosen != 0 && chosen != GTK_INVALID_LIST_POSITION && chosen <= titles_.size()) {
    title = titles_[chosen - 1];
  }
  // The profile's column is in the table only with all profiles' rows: a
  // hidden column would still have its cells made.
  const Glib::RefPtr<Gtk::ColumnViewColumn>& profile = columns_[kProfileColumn];
  // A column knows its view only while it is in one. Checking this avoids adding the column twice
  // or removing it when it is already out.
  const bool in_table = profile->get_column_view() != nullptr;
  if (title && in_table) table_.remove_column(profile);
  if (!title && !in_table) table_.insert_column(0, profile);
  items_.clear();
  for (SubmissionRow& row : SubmissionRows(sent_, listings_, checked_, setup_.label_of, title)) {
    items_.push_back(SubmissionItem::create(std::move(row)));
  }
  // New items have rank 0 in each column, so no earlier ranking holds for them.
  ranked_.fill(false);
}

// Called by GTK for pairs of rows. The first comparison after ranked_ was cleared ranks the whole
// column; later ones just compare two numbers.
int SubmissionsWindow::CompareRanks(gconstpointer a, gconstpointer b, gpointer data) {
  const auto* order = static_cast<const ColumnOrder*>(data);
  SubmissionsWindow& window = *order->window;
  if (!window.ranked_[order->column]) window.Rank(order->column);
  const SubmissionItem* first = ItemOf(a);
  const SubmissionItem* second = ItemOf(b);
  if (first == nullptr || second == nullptr) return 0;
  const unsigned x = first->rank[order->column];
  const unsigned y = second->rank[order->column];
  // Compared rather than subtracted, since a difference of unsigned ranks would wrap around.
  return x < y ? -1 : x > y ? 1 : 0;
}

// Ranks all of items_, those the state filter hides included, so changing the filter needs no new
// ranking.
void SubmissionsWindow::Rank(std::size_t column) {
  ranked_[column] = true;
  if (column == kProfileColumn) {
    // By title as the profile choice orders them, then as the rows came.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) {
      keys.emplace_back(SortKey(items_[i]->row.listing.title), i);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    unsigned rank = 0;
    for (std::size_t place = 0; place < keys.size(); ++place) {
      // Equal titles share the place of the first of them: keys a, a, b get the ranks 0, 0, 2.
      if (place > 0 && keys[place - 1].first != keys[place].first) {
        rank = static_cast<unsigned>(place);
      }
      items_[keys[place].second]->rank[column] = rank;
    }
    return;
  }
  std::vector<SubmissionRow> rows;
  rows.reserve(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Sorts copies, because SortSubmissionRows rearranges what it is given while items_ must keep
    // its order.
    rows.push_back(items_[i]->row);
    // The row's own place rides in a field no column sorts by.
    rows.back().check_verdict = std::to_string(i);
  }
  // Undoes ColumnIndex. The profile column has no SubmissionColumn, which is why it was dealt with
  // above.
  const auto sorted = static_cast<SubmissionColumn>(column - 1);
  // Gives the places in items_ of the rows in sorted order, read back from the field that carried
  // them through the sort.
  const auto places = [&rows, sorted](bool ascending) {
    std::vector<SubmissionRow> copy = rows;
    SortSubmissionRows(copy, sorted, ascending);
    std::vector<std::size_t> order;
    order.reserve(copy.size());
    for (const SubmissionRow& row : copy) order.push_back(std::stoul(row.check_verdict));
    return order;
  };
  // Rows equal in the column share a rank, so that either direction keeps
  // them in the order they came (the table's sort is stable). Two rows next
  // to each other going up are equal when going down keeps their order too.
  const std::vector<std::size_t> up = places(true);
  const std::vector<std::size_t> down = places(false);
  // Turns the list round: down_place[i] is where row i stands going down.
  std::vector<std::size_t> down_place(down.size());
  for (std::size_t place = 0; place < down.size(); ++place) down_place[down[place]] = place;
  unsigned rank = 0;
  for (std::size_t place = 0; place < up.size(); ++place) {
    // Values x, y, x for rows 0, 1, 2 give up = 0, 2, 1 and down = 1, 0, 2, so down_place = 1, 0,
    // 2. Rows 0 and 2 stand at 1 and 2 going down, still in order, and share rank 0. Rows 2 and 1
    // stand at 2 and 0, turned round, so row 1 gets rank 2.
    if (place > 0 && down_place[up[place - 1]] > down_place[up[place]]) {
      rank = static_cast<unsigned>(place);
    }
    items_[up[place]]->rank[column] = rank;
  }
}

// Makes the table compare its rows anew. Callers clear ranked_ first, or the comparisons would use
// the old ranks.
void SubmissionsWindow::Resort() {
  for (const auto& column : columns_) {
    if (auto sorter = column->get_sorter()) {
      gtk_sorter_changed(sorter->gobj(), GTK_SORTER_CHANGE_DIFFERENT);
    }
  }
}

void SubmissionsWindow::ShowRows() {
  std::vector<Glib::RefPtr<SubmissionItem>> shown;
  shown.reserve(items_.size());
  for (const auto& item : items_) {
    // The filter is applied just here: a row whose kind changes later stays in view until ShowRows
    // runs again. Rows keep the order of items_, which decides between equal ranks.
    if (!state_shown_ || item->row.listing.state.kind == *state_shown_) shown.push_back(item);
  }
  // One change for all the rows: the table updates once.
  store_->splice(0, store_->get_n_items(), shown);
}

// Copies the rows as the table has them, filtered and sorted, so an export matches the view.
std::vector<SubmissionRow> SubmissionsWindow::ShownRows() const {
  std::vector<SubmissionRow> rows;
  const guint count = sorted_->get_n_items();
  rows.reserve(count);
  for (guint i = 0; i < count; ++i) {
    if (const SubmissionItem* item = ItemOf(sorted_->get_object(i))) rows.push_back(item->row);
  }
  return rows;
}

std::string SubmissionsWindow::DetailOf(unsigned position) const {
  const SubmissionItem* item = ItemOf(sorted_->get_object(position));
  return item != nullptr ? item->detail : std::string();
}

// Moves the choice and leaves loading the rows to the handler of its selected property. An unknown
// title changes nothing and gives false.
bool SubmissionsWindow::ShowProfile(const std::optional<std::string>& title) {
  if (!title) {
    profile_choice_.set_selected(0);
    return true;
  }
  const auto found = std::find(titles_.begin(), titles_.end(), *title);
  if (found == titles_.end()) return false;
  profile_choice_.set_selected(static_cast<guint>(found - titles_.begin()) + 1);
  return true;
}

void SubmissionsWindow::ShowState(std::optional<ListingKind> kind) {
  // The reverse of the filter's handler: the kind numbered 0 is position 1, and no kind is
  // position 0.
  state_filter_.set_selected(kind ? static_cast<guint>(*kind) + 1 : 0);
}

void SubmissionsWindow::SortBy(SubmissionColumn column, bool ascending) {
  table_.sort_by_column(columns_[ColumnIndex(column)],
                        ascending ? Gtk::SortType::ASCENDING : Gtk::SortType::DESCENDING);
}

Gtk::Entry* SubmissionsWindow::StartEditing(unsigned position, SubmissionColumn column) {
  SubmissionItem* item = ItemOf(sorted_->get_object(position));
  if (item == nullptr) return nullptr;
  // The item knows its cells only while they are bound, so a row out of view gives null, as does a
  // column that cannot be edited.
  EditCell* cell = column == SubmissionColumn::kListingPage ? item->page_cell
                   : column == SubmissionColumn::kNote      ? item->note_cell
                                                            : nullptr;
  return cell != nullptr ? cell->StartEditing() : nullptr;
}

void SubmissionsWindow::ActivateRow(unsigned position) {
  const SubmissionItem* item = ItemOf(sorted_->get_object(position));
  if (item != nullptr && setup_.make_current) setup_.make_current(item->row.listing.address);
}

void SubmissionsWindow::Commit(SubmissionItem& item, SubmissionColumn column,
                               const std::string& text) {
  ListingRecord& record = item.row.listing;
  if (column == SubmissionColumn::kNote) {
    record.note = text;
  } else if (column == SubmissionColumn::kListingPage) {
    // The page the user gives is the one shown and asked from now on.
    record.given_page = text;
    // Emptying the field also drops a page found earlier, since an empty text differs from it;
    // otherwise the old find would outlive the edit.
    if (record.found_page != text) record.found_page.clear();
  } else {
    return;
  }
  // The log is changed as well as the row, because LoadRows builds its rows from the log when
  // another profile is chosen.
  listings_.Put(record);
  // Keyed by title and address, so a second change to a listing replaces the one still waiting to
  // be written.
  changed_[{record.title, record.address}] = record;
  WriteChanged(true);
  // The rows stay where they are; the next sort takes the new value.
  ranked_.fill(false);
  item.changed.emit();
}

// Writes the waiting records together. They are cleared only on success, so a failed write is
// tried again by the next call. With `tell` false a failure is passed over silently, which suits
// the timer and the destructor.
void SubmissionsWindow::WriteChanged(bool tell) {
  if (changed_.empty()) return;
  std::vector<ListingRecord> records;
  records.reserve(changed_.size());
  for (const auto& [key, record] : changed_) records.push_back(record);
  std::string error;
  if (UpdateListingsFile(setup_.listings, records, error)) {
    changed_.clear();
    if (setup_.listings_written) setup_.listings_written();
    return;
  }
  // What could not be written stays in the window and is in the next write.
  if (!tell || failure_shown_) return;
  // Set before the message is queued, so further failures do not stack up more messages; the
  // dialog's callback clears it and lets a later failure be told.
  failure_shown_ = true;
  // Told once the edit that failed is over: the editor is still handing its
  // focus back.
  message_ = Glib::signal_idle().connect([this, error] {
    ShowError(*this, _("The listings could not be kept."),
              Glib::ustring::compose(_("Writing %1 failed: %2. What was changed is kept in the "
                                       "window and written with the next change."),
                                     DisplayText(setup_.listings.string()), DisplayText(error)),
              [this] { failure_shown_ = false; });
    // The idle handler runs once.
    return false;
  });
}

void SubmissionsWindow::Verify() {
  if (verifying()) return;
  // The selected rows when several are, else every row shown, in view order.
  std::vector<Glib::RefPtr<SubmissionItem>> rows;
  const Glib::RefPtr<const Gtk::Bitset> selected = selection_->get_selection();
  // One selected row counts as no selection, as merely clicking a row selects it: with 40 rows
  // shown, 1 selected verifies 40 and 3 selected verify 3.
  const bool several = selected->get_size() > 1;
  const guint count = sorted_->get_n_items();
  for (guint i = 0; i < count; ++i) {
    if (several && !selected->contains(i)) continue;
    if (auto item = std::dynamic_pointer_cast<SubmissionItem>(sorted_->get_object(i))) {
      rows.push_back(item);
    }
  }
  // Taken once, so results that come after midnight carry the same date as the rest of the run.
  date_ = LocalDate();
  left_out_ = 0;
  verified_items_.clear();
  const std::map<std::string, ListingSite> sites =
      setup_.profile_sites ? setup_.profile_sites() : std::map<std::string, ListingSite>();
  std::vector<ListingTarget> targets;
  for (const auto& item : rows) {
    const ListingRecord& record = item->row.listing;
    const auto site = sites.find(record.title);
    if (site == sites.end()) {
      // Nothing to look for: the profile's site is not known any more.
      item->detail = _("its profile no longer exists");
      item->changed.emit();
      ++left_out_;
      continue;
    }
    if (!item->detail.empty()) {
      item->detail.clear();
      item->changed.emit();
    }
    // A target and its item are added together, so index i means the same row in both lists;
    // OnFound finds the item by that index.
    targets.push_back(
        {record.address, record.given_page, site->second.address, site->second.title});
    verified_items_.push_back(item);
  }
  // Must be in place before ShowProgress and the first result, which both use it.
  tally_.emplace(targets.size());
  SetBusy(true);
  ShowProgress();
  verification_ = std::make_unique<ListingVerification>(
      std::move(targets), setup_.options,
      [this](std::size_t index, const ListingFound& found) { OnFound(index, found); },
      [this] { OnVerified(); });
  // Returning true keeps the timer going until OnVerified disconnects it. A failure here stays
  // silent and its records wait for the write at the end, which does tell.
  write_timer_ = Glib::signal_timeout().connect_seconds(
      [this] {
        WriteChanged(false);
        return true;
      },
      kWriteEverySeconds);
  // The check after this reads the stop button to learn whether OnVerified has run: SetBusy(false)
  // greys it out, so the end is not handled twice.
  verification_->Start();
  // With nothing to ask, the verification may have ended already.
  if (verification_ && !verification_->Running() && stop_button_.get_sensitive()) OnVerified();
}

void SubmissionsWindow::Stop() {
  // There is nothing to stop before the first verification has been made.
  if (verification_) verification_->Stop();
}

// The stop button's state also serves Verify as the sign that a run has not been wound up yet.
void SubmissionsWindow::SetBusy(bool busy) {
  verify_button_.set_sensitive(!busy);
  stop_button_.set_sensitive(busy);
  // The rows verified stay the rows shown until the end.
  profile_choice_.set_sensitive(!busy);
  state_filter_.set_sensitive(!busy);
}

void SubmissionsWindow::OnFound(std::size_t index, const ListingFound& found) {
  // Guards the lookup below against an index outside the rows of this run.
  if (index >= verified_items_.size()) return;
  SubmissionItem& item = *verified_items_[index];
  ListingRecord& record = item.row.listing;
  // The new state is worked out from the old one and the finding together, and the tally below
  // counts this outcome, not the bare finding.
  record.state = AfterVerification(record.state, found.state);
  record.verified = date_;
  // Replaced even when nothing was found, while a page the user gave is left alone.
  record.found_page = found.found_page;
  item.detail = found.detail;
  listings_.Put(record);
  // Just noted here; the timer writes the results in batches rather than the file once a row.
  changed_[{record.title, record.address}] = record;
  tally_->Add(record.state.kind);
  item.changed.emit();
  // Results that come within 100 ms share one redraw: the first starts the timer and the others
  // find it running.
  if (!progress_update_.connected()) {
    progress_update_ = Glib::signal_timeout().connect(
        [this] {
          ShowProgress();
          return false;
        },
        100);
  }
}

void SubmissionsWindow::ShowProgress() {
  // A direct call takes the place of a redraw still waiting, and lets the next result start a new
  // timer.
  progress_update_.disconnect();
  if (!tally_) return;
  progress_bar_.set_text(tally_->ProgressText());
  SetAccessibleDescription(progress_bar_, tally_->ProgressText());
  // With no rows to verify the bar is full, which also avoids dividing by zero. 3 of 12 verified
  // gives 0.25.
  progress_bar_.set_fraction(tally_->Total() == 0 ? 1.0
                                                  : static_cast<double>(tally_->Verified()) /
                                                        static_cast<double>(tally_->Total()));
  std::string counts = tally_->CountsText();
  // Rows left out are not in the tally's total, so they are told apart from its counts.
  if (left_out_ > 0) {
    if (!counts.empty()) counts += "; ";
    counts += Glib::ustring::compose(
        ngettext("%1 row left out: its profile no longer exists",
                 "%1 rows left out: their profiles no longer exist", left_out_),
        left_out_);
  }
  counts_label_.set_text(counts);
}

// Winds up a run that ended or was stopped. The timer goes first and the progress is drawn next,
// because the counts label is read back below for the spoken text.
void SubmissionsWindow::OnVerified() {
  write_timer_.disconnect();
  SetBusy(false);
  ShowProgress();
  // A screen reader hears that the verification is over, with the counts.
  const bool ended = tally_->Verified() == tally_->Total();
  const std::string progress = tally_->ProgressText();
  const std::string counts = counts_label_.get_text();
  const Glib::ustring said =
      counts.empty() ? Glib::ustring::compose(ended ? _("The verification has ended: %1.")
                                                    : _("The verification was stopped: %1."),
                                              progress)
                     : Glib::ustring::compose(ended ? _("The verification has ended: %1; %2.")
                                                    : _("The verification was stopped: %1; %2."),
                                              progress, counts);
  // Replaces the description ShowProgress has just set, so it has to come after that call.
  SetAccessibleDescription(progress_bar_, said.c_str());
  // Told this time, so a failure the timer passed over comes to light at the end of the run.
  WriteChanged(true);
  // The results changed kinds, dates and pages, so the ranks are stale; they are cleared before
  // Resort, whose comparisons rank afresh.
  ranked_.fill(false);
  Resort();
  finished_.emit();
}

bool SubmissionsWindow::ExportTo(const std::filesystem::path& file, std::string& error) const {
  const std::string csv = SubmissionsCsv(ShownRows());
  GError* failure = nullptr;
  // Through a symbolic link to the file it leads to, as the program's own
  // files are written.
  if (g_file_set_contents(WrittenPath(file).c_str(), csv.data(), static_cast<gssize>(csv.size()),
                          &failure)) {
    return true;
  }
  // The message belongs to the error, so it is copied before the error is freed.
  error = failure->message;
  g_error_free(failure);
  return false;
}

void SubmissionsWindow::OnExportClicked() {
  // Held in a member, because the dialog must outlive this method until the user answers.
  chooser_ = Gtk::FileChooserNative::create(_("Export"), *this, Gtk::FileChooser::Action::SAVE,
                                            _("_Save"), _("_Cancel"));
  chooser_->set_modal(true);
  chooser_->set_current_name("submissions.csv");
  chooser_->signal_response().connect([this](int response) {
    Glib::RefPtr<Gio::File> file =
        response == Gtk::ResponseType::ACCEPT ? chooser_->get_file() : nullptr;
    chooser_->hide();
    // Cancelling gives no file, and a place without a local path gives an empty one; in both cases
    // nothing is written.
    if (!file || file->get_path().empty()) return;
    std::string error;
    if (!ExportTo(file->get_path(), error)) {
      ShowError(*this, _("The submissions could not be exported."),
                Glib::ustring::compose(_("Writing %1 failed: %2"), DisplayText(file->get_path()),
                                       DisplayText(error)));
    }
  });
  chooser_->show();
}

}  // namespace quillorn
