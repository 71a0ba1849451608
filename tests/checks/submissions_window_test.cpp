// The "Submissions" window on real files in a program folder of its own: its
// rows, their order, the profile choice and the filter, edits kept in
// "listings.txt" at once, the export, and a verification; and over the main
// window, the menu that opens it and a row made current in the list.
#include "checks/submissions_window.h"

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "support/directory_sites.h"
#include "support/gui_support.h"
#include "support/hostile_server.h"
#include "support/temp_folder.h"
#include "widgets/modal.h"

namespace quillorn {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ReadFile;
using testing::RunFor;
using testing::WaitUntil;
using testing::WriteFile;

// Every label's text under `widget`, in widget order.
void CollectLabels(Gtk::Widget& widget, std::vector<Gtk::Label*>& labels) {
  // The widget itself is tested before its children, so the labels come depth first, and a label
  // precedes whatever is nested under it.
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) labels.push_back(label);
  for (Gtk::Widget* child = widget.get_first_child(); child; child = child->get_next_sibling()) {
    CollectLabels(*child, labels);
  }
}
// Returns the first label whose whole text equals `text`, or null. Labels that are not mapped are
// passed over, since a hidden widget can still hold text that nobody sees.
Gtk::Label* LabelReading(Gtk::Widget& widget, const std::string& text) {
  std::vector<Gtk::Label*> labels;
  CollectLabels(widget, labels);
  for (Gtk::Label* label : labels) {
    if (label->get_mapped() && label->get_text().raw() == text) return label;
  }
  return nullptr;
}

// Only the column at index 0 is looked at, by its title. Its visibility is not asked, so the
// profile column has to leave that place in the list to count as not shown.
bool ProfileColumnShown(SubmissionsWindow& window) {
  auto column =
      std::dynamic_pointer_cast<Gtk::ColumnViewColumn>(window.table().get_columns()->get_object(0));
  return column && column->get_title() == "Profile";
}

std::vector<std::string> Addresses(const std::vector<SubmissionRow>& rows) {
  std::vector<std::string> addresses;
  for (const SubmissionRow& row : rows) addresses.push_back(row.listing.address);
  return addresses;
}

// SetUp only writes the files and fills `sites`. The window is made by Open, so a test can still
// replace a file or drop a site before the window reads them.
class SubmissionsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(folder / "submitted.txt",
              "2026-01-02\tMy Shop\thttp://a.example/\r\n"
              "2026-03-04\tMy Shop\thttp://b.example/\r\n"
              "2026-02-01\tMy Shop\thttp://c.example/\r\n"
              "2026-05-05\tOther\thttp://a.example/\r\n"
              "2026-04-04\tGone\thttp://d.example/\r\n");
    WriteFile(folder / "listings.txt",
              "2026-06-01\tMy Shop\thttp://b.example/\tlisted\ton the results\tnofollow\t"
              "http://b.example/find?q=shop\t\t\r\n"
              "2026-06-01\tMy Shop\thttp://c.example/\tlost\ton the results\t\t\t\tmailed twice\r\n"
              "2026-06-02\tOther\thttp://a.example/\tnot found\t\t\t\t\t\r\n");
    sites = {{"My Shop", {"http://shop.example/", "My Shop"}},
             {"Other", {"http://other.example/", "Other"}}};
  }
  void TearDown() override {
    // A test may end before it opens a window. Dialogs still up after a failed check are hidden
    // before their parent closes, and the loop then runs briefly so that pending window events are
    // handled before the next test.
    if (window) {
      for (Gtk::Window* dialog : OpenDialogs(*window)) dialog->hide();
      window->close();
    }
    window.reset();
    RunFor(0.05);
  }

  // The callbacks capture the fixture, so the window must not outlive it. No test here writes
  // "checked.txt", which is why the verdict column of the export is empty.
  SubmissionsWindow& Open(const std::string& active = "My Shop") {
    SubmissionsSetup setup;
    setup.submitted = folder / "submitted.txt";
    setup.checked = folder / "checked.txt";
    setup.listings = Listings();
    setup.active_title = active;
    setup.label_of = [](std::string_view address) -> std::string {
      static const std::map<std::string, std::string, std::less<>> labels = {
          {"http://a.example/", "alpha"},
          {"http://b.example/", "Beta"},
          {"http://c.example/", "gamma"}};
      const auto found = labels.find(address);
      return found != labels.end() ? found->second : std::string();
    };
    // Reads `sites` each time it is called, not once when the window is made.
    setup.profile_sites = [this] { return sites; };
    setup.make_current = [this](const std::string& address) { made_current.push_back(address); };
    setup.listings_written = [this] { ++writes; };
    setup.options.time_limit_ms = 8000;
    setup.options.page_reader = QUILLORN_PROGRAM_DIR "/quillorn-page-reader";
    window = std::make_unique<SubmissionsWindow>(std::move(setup));
    window->present();
    // An ASSERT returns without a value and so cannot stand in a function that returns a
    // reference. The short run after it gives the table time to build its cells, which
    // LabelReading needs mapped.
    EXPECT_TRUE(WaitUntil([&] { return window->get_mapped(); }));
    RunFor(0.1);
    return *window;
  }
  std::filesystem::path Listings() const { return folder / "listings.txt"; }

  // Commits `text` in the editor of a shown row, as Enter does.
  void Edit(unsigned position, SubmissionColumn column, const std::string& text) {
    Gtk::Entry* editor = window->StartEditing(position, column);
    // A failed ASSERT leaves only this helper. The calling test carries on, with the failure
    // recorded.
    ASSERT_NE(editor, nullptr);
    editor->set_text(text);
    g_signal_emit_by_name(editor->gobj(), "activate");
  }

  // Members are destroyed in reverse order, so the folder and the data the callbacks use are still
  // there when the window goes.
  testing::TempFolder folder;
  std::map<std::string, ListingSite> sites;
  std::vector<std::string> made_current;
  int writes = 0;
  std::unique_ptr<SubmissionsWindow> window;
};

TEST_F(SubmissionsWindowTest, RowsOfTheChosenProfileTheirOrderFilterAndSorting) {
  SubmissionsWindow& shown = Open();
  // Newest sent first.
  EXPECT_THAT(Addresses(shown.ShownRows()),
              ElementsAre("http://b.example/", "http://c.example/", "http://a.example/"));
  const std::vector<SubmissionRow> rows = shown.ShownRows();
  EXPECT_EQ(rows[0].label, "Beta");
  EXPECT_EQ(rows[0].sent, "2026-03-04");
  EXPECT_EQ(rows[0].listing.verified, "2026-06-01");
  EXPECT_EQ(rows[1].listing.note, "mailed twice");
  EXPECT_FALSE(ProfileColumnShown(shown)) << "no profile column";

  // The cells read as the rows: "lost" in its colour, with its mark, in words.
  EXPECT_NE(LabelReading(shown.table(), "listed on the results (nofollow)"), nullptr);
  EXPECT_NE(LabelReading(shown.table(), "not verified"), nullptr);
  Gtk::Label* lost = LabelReading(shown.table(), "lost");
  ASSERT_NE(lost, nullptr);
  EXPECT_TRUE(lost->has_css_class("lost-listing"));
  // The mark is the widget just before the label in the same cell, so a change in the cell's
  // layout breaks this step.
  Gtk::Widget* mark = lost->get_prev_sibling();
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->get_visible());

  // The profile choice offers every profile known, the active one chosen.
  auto names = std::dynamic_pointer_cast<Gtk::StringList>(shown.profile_choice().get_model());
  ASSERT_TRUE(names);
  std::vector<std::string> offered;
  for (guint i = 0; i < names->get_n_items(); ++i) offered.push_back(names->get_string(i).raw());
  EXPECT_THAT(offered, ElementsAre("All profiles", "Gone", "My Shop", "Other"));
  // Index 2 is "My Shop", after "All profiles" at 0 and "Gone" at 1. "Gone" is offered because the
  // log names it, though it has no site.
  EXPECT_EQ(shown.profile_choice().get_selected(), 2u);

  // Of the three rows only c is lost and only a has no record. The filter is lifted again
  // afterwards, as the sorting cases below expect all three rows.
  shown.ShowState(ListingKind::kLost);
  EXPECT_THAT(Addresses(shown.ShownRows()), ElementsAre("http://c.example/"));
  shown.ShowState(ListingKind::kNotVerified);
  EXPECT_THAT(Addresses(shown.ShownRows()), ElementsAre("http://a.example/"));
  shown.ShowState(std::nullopt);

  struct Case {
    SubmissionColumn column;
    bool ascending;
    std::vector<std::string> order;
  };
  // Directories sort by label without regard to case: byte order would put "Beta" before "alpha".
  // With notes descending, only c has one; b and a tie on empty notes and come newest sent first,
  // 2026-03-04 before 2026-01-02.
  const Case cases[] = {
      {SubmissionColumn::kDirectory,
       true,
       {"http://a.example/", "http://b.example/", "http://c.example/"}},
      {SubmissionColumn::kDirectory,
       false,
       {"http://c.example/", "http://b.example/", "http://a.example/"}},
      {SubmissionColumn::kSent,
       true,
       {"http://a.example/", "http://c.example/", "http://b.example/"}},
      {SubmissionColumn::kListing,
       true,
       {"http://b.example/", "http://c.example/", "http://a.example/"}},
      {SubmissionColumn::kNote,
       false,
       {"http://c.example/", "http://b.example/", "http://a.example/"}},
  };
  for (const Case& c : cases) {
    shown.SortBy(c.column, c.ascending);
    EXPECT_EQ(Addresses(shown.ShownRows()), c.order)
        << static_cast<int>(c.column) << (c.ascending ? " up" : " down");
  }

  // Every profile's rows, with the profile column.
  ASSERT_TRUE(shown.ShowProfile(std::nullopt));
  // All five lines of the log, the one of "Gone" included.
  EXPECT_EQ(shown.ShownRows().size(), 5u);
  EXPECT_TRUE(ProfileColumnShown(shown));
  ASSERT_TRUE(shown.ShowProfile("Other"));
  ASSERT_EQ(shown.ShownRows().size(), 1u);
  // The same address that was "not verified" under "My Shop" has the record of "Other" here.
  EXPECT_EQ(shown.ShownRows()[0].listing.state.kind, ListingKind::kNotFound);
}

TEST_F(SubmissionsWindowTest, ANoteAndAListingPageAreKeptAtOnceAndAFailureLosesNothing) {
  SubmissionsWindow& shown = Open();
  Edit(2, SubmissionColumn::kNote, "asked, \"soon\"");
  // Comparing everything from the last old record to the end of the file shows that this record is
  // unchanged and that exactly one line follows it.
  EXPECT_EQ(ReadFile(Listings()).substr(ReadFile(Listings()).rfind("2026-06-02")),
            "2026-06-02\tOther\thttp://a.example/\tnot found\t\t\t\t\t\r\n"
            "\tMy Shop\thttp://a.example/\tnot verified\t\t\t\t\tasked, \"soon\"\r\n");
  // The typed page goes into the eighth field and the seventh, which held the find?q=shop address,
  // is emptied. Date, state and rel stay.
  Edit(0, SubmissionColumn::kListingPage, "http://b.example/shop.html");
  EXPECT_THAT(ReadFile(Listings()),
              HasSubstr("2026-06-01\tMy Shop\thttp://b.example/\tlisted\ton the results\tnofollow\t"
                        "\thttp://b.example/shop.html\t\r\n"));
  EXPECT_EQ(shown.ShownRows()[0].listing.ListingPage(), "http://b.example/shop.html");
  EXPECT_GE(writes, 2);

  // The file cannot be written: the message tells, the edit stays in the row
  // and goes to the file with the next change that can be written.
  const std::string before = ReadFile(Listings());
  // A folder under the file's name stops the write whatever rights the user has, so the case also
  // holds when the tests run as root.
  std::filesystem::rename(Listings(), folder / "kept.txt");
  std::filesystem::create_directory(Listings());
  Edit(1, SubmissionColumn::kNote, "first");
  ASSERT_TRUE(WaitUntil(
      [&] { return !OpenDialogs(shown).empty() && OpenDialogs(shown)[0]->get_mapped(); }, 5));
  // The loop runs on before the row is read, so a reload that dropped the unsaved note would be
  // noticed.
  RunFor(0.3);
  EXPECT_EQ(shown.ShownRows()[1].listing.note, "first");
  for (Gtk::Window* dialog : OpenDialogs(shown)) dialog->hide();
  RunFor(0.05);  // the message goes
  // The folder has to go first, as a file cannot be renamed over a directory. `remove` throws
  // unless the folder is empty, so nothing may have been written into it.
  std::filesystem::remove(Listings());
  std::filesystem::rename(folder / "kept.txt", Listings());
  EXPECT_EQ(ReadFile(Listings()), before);
  // The edit is on row 2, yet the note "first" of row 1 must reach the file too: a write carries
  // the changes that failed earlier.
  Edit(2, SubmissionColumn::kNote, "second");
  EXPECT_THAT(ReadFile(Listings()), HasSubstr("\tMy Shop\thttp://c.example/\tlost\ton the results"
                                              "\t\t\t\tfirst\r\n"));
  EXPECT_THAT(ReadFile(Listings()), HasSubstr("\tsecond\r\n"));
}

TEST_F(SubmissionsWindowTest, TheExportHoldsTheRowsShown) {
  WriteFile(folder / "listings.txt",
            "2026-06-01\tMy Shop\thttp://b.example/\tlisted\ton the results\t\t\t\t\r\n"
            "\tMy Shop\thttp://a.example/\tnot verified\t\t\t\t\tsaid \"yes\", then\x01 "
            "\xc3\xa9t\xc3\xa9\r\n");
  SubmissionsWindow& shown = Open();
  shown.ShowState(ListingKind::kNotVerified);
  shown.SortBy(SubmissionColumn::kDirectory, false);
  std::string error;
  ASSERT_TRUE(shown.ExportTo(folder / "out.csv", error)) << error;
  // The rows follow the filter and the sorting, "gamma" before "alpha". Each field is quoted, and
  // a quote inside one is doubled; the comma, the control byte and the UTF-8 bytes pass through
  // unchanged.
  EXPECT_EQ(ReadFile(folder / "out.csv"),
            "\"profile\",\"directory\",\"address\",\"sent\",\"listing state\",\"listing page\","
            "\"verified\",\"rel\",\"note\",\"check verdict\"\r\n"
            "\"My Shop\",\"gamma\",\"http://c.example/\",\"2026-02-01\",\"not verified\",\"\",\"\","
            "\"\",\"\",\"\"\r\n"
            "\"My Shop\",\"alpha\",\"http://a.example/\",\"2026-01-02\",\"not verified\",\"\",\"\","
            "\"\",\"said \"\"yes\"\", then\x01 \xc3\xa9t\xc3\xa9\",\"\"\r\n");
  // A folder that is not there: the reason, and nothing written.
  EXPECT_FALSE(shown.ExportTo(folder / "none" / "out.csv", error));
  EXPECT_FALSE(error.empty());
}

TEST_F(SubmissionsWindowTest, ARowWhoseProfileIsGoneIsNotAskedAndSaysSo) {
  // The submissions stay in the log, so the three rows are still shown, but there is no site left
  // to look for.
  sites.erase("My Shop");
  SubmissionsWindow& shown = Open();
  shown.Verify();
  ASSERT_TRUE(WaitUntil([&] { return !shown.verifying(); }, 10));
  // Rows left out do not count towards the total: it reads 0 of 0, not 0 of 3.
  EXPECT_EQ(shown.progress_bar().get_text(), "0 of 0 verified");
  EXPECT_EQ(shown.counts_label().get_text(), "3 rows left out: their profiles no longer exist");
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(shown.DetailOf(i), "its profile no longer exists");
  EXPECT_NE(LabelReading(shown.table(), "not verified: its profile no longer exists"), nullptr);
  // The reason is shown but not saved. The only record for this address is the "not found" of
  // "Other", so the pattern would match only if a new record had been written.
  EXPECT_THAT(ReadFile(Listings()), Not(HasSubstr("\thttp://a.example/\tnot verified")));

  // With several rows selected, only those.
  auto selection = std::dynamic_pointer_cast<Gtk::MultiSelection>(shown.table().get_model());
  ASSERT_TRUE(selection);
  // The second argument clears the rest of the selection, so the first call starts afresh and the
  // second adds to it: rows 0 and 2.
  selection->select_item(0, true);
  selection->select_item(2, false);
  shown.Verify();
  ASSERT_TRUE(WaitUntil([&] { return !shown.verifying(); }, 10));
  EXPECT_EQ(shown.counts_label().get_text(), "2 rows left out: their profiles no longer exist");
}

// A log of one profile sent to the directories on 127.0.0.1.
std::string SentTo(const std::vector<std::string>& addresses) {
  std::string log;
  for (const std::string& address : addresses) {
    log += "2026-07-01\t" + testing::DirectorySite::SiteTitle() + "\t" + address + "\r\n";
  }
  return log;
}

TEST_F(SubmissionsWindowTest, VerifyListingsFindsTheListingCountsAndLosesItLater) {
  using testing::DirectorySite;
  DirectorySite listed(DirectorySite::Search::kOneBoxGet, DirectorySite::Results::kNofollow);
  DirectorySite none(DirectorySite::Search::kNone, DirectorySite::Results::kStraight);
  DirectorySite blocked(DirectorySite::Search::kOneBoxGet, DirectorySite::Results::kStraight);
  blocked.Block("403 Forbidden", true);
  WriteFile(folder / "submitted.txt",
            SentTo({listed.Address(), none.Address(), blocked.Address()}));
  // Without the file there is no earlier record, so what is read later comes from this
  // verification.
  std::filesystem::remove(Listings());
  // The key must equal the profile title in the log, or the rows would be left out as having no
  // profile.
  sites = {
      {DirectorySite::SiteTitle(), {DirectorySite::SiteAddress(), DirectorySite::SiteTitle()}}};
  SubmissionsWindow& shown = Open(DirectorySite::SiteTitle());
  ASSERT_EQ(shown.ShownRows().size(), 3u);

  g_signal_emit_by_name(shown.verify_button().gobj(), "clicked");
  // Checked before the main loop runs again, so the click itself must have started the
  // verification.
  EXPECT_TRUE(shown.verifying());
  EXPECT_TRUE(shown.stop_button().get_sensitive());
  ASSERT_TRUE(WaitUntil([&] { return !shown.verifying(); }, 60));
  RunFor(0.2);
  EXPECT_EQ(shown.progress_bar().get_text(), "3 of 3 verified");
  EXPECT_EQ(shown.counts_label().get_text(), "1 listed, 1 no search, 1 blocked");
  const std::string file = ReadFile(Listings());
  EXPECT_THAT(file, HasSubstr("\t" + listed.Address() + "\tlisted\ton the results\tnofollow\t"));
  EXPECT_THAT(file, HasSubstr("\t" + none.Address() + "\tno search\t"));
  EXPECT_THAT(file, HasSubstr("\t" + blocked.Address() + "\tblocked\t"));

  // Verified again once the listing is taken down: "lost", standing out.
  listed.SetListed(false);
  // Verify follows the filter: with one row shown, the total is 1 of 1 and the other two are not
  // asked again.
  shown.ShowState(ListingKind::kListed);
  ASSERT_EQ(shown.ShownRows().size(), 1u);
  shown.Verify();
  ASSERT_TRUE(WaitUntil([&] { return !shown.verifying(); }, 60));
  EXPECT_EQ(shown.progress_bar().get_text(), "1 of 1 verified");
  // A site that no longer shows the listing is "lost" because the record said "listed" before.
  EXPECT_EQ(shown.counts_label().get_text(), "1 lost");
  EXPECT_THAT(ReadFile(Listings()), HasSubstr("\t" + listed.Address() + "\tlost\t"));
  // The row has left the "listed" filter with its new state, so the filter must change before its
  // cell can be found.
  shown.ShowState(ListingKind::kLost);
  ASSERT_EQ(shown.ShownRows().size(), 1u);
  Gtk::Label* lost = LabelReading(shown.table(), "lost");
  ASSERT_NE(lost, nullptr);
  EXPECT_TRUE(lost->has_css_class("lost-listing"));
}

TEST_F(SubmissionsWindowTest, StopEndsAVerificationAndKeepsWhatItFound) {
  using testing::DirectorySite;
  DirectorySite listed(DirectorySite::Search::kOneBoxGet, DirectorySite::Results::kStraight);
  testing::HostileServer silent(testing::HostileServer::Kind::kSilent);
  std::vector<std::string> addresses = {listed.Address()};
  for (int i = 0; i < 6; ++i) addresses.push_back(silent.Url("/d" + std::to_string(i)));
  WriteFile(folder / "submitted.txt", SentTo(addresses));
  std::filesystem::remove(Listings());
  sites = {
      {DirectorySite::SiteTitle(), {DirectorySite::SiteAddress(), DirectorySite::SiteTitle()}}};
  SubmissionsWindow& shown = Open(DirectorySite::SiteTitle());
  shown.Verify();
  // The text must match exactly, so the stop comes when one row has its result and none of the
  // other six has been counted.
  ASSERT_TRUE(WaitUntil([&] { return shown.counts_label().get_text() == "1 listed"; }, 30));
  g_signal_emit_by_name(shown.stop_button().gobj(), "clicked");
  // Five seconds is less than the 8000 ms time limit set in Open, so waiting for the open requests
  // to run out would fail here.
  ASSERT_TRUE(WaitUntil([&] { return !shown.verifying(); }, 5));
  EXPECT_EQ(shown.progress_bar().get_text(), "1 of 7 verified");
  EXPECT_TRUE(shown.verify_button().get_sensitive());
  EXPECT_THAT(ReadFile(Listings()), HasSubstr("\t" + listed.Address() + "\tlisted\t"));
  // A row that was stopped before its result gets no record at all.
  EXPECT_THAT(ReadFile(Listings()), Not(HasSubstr(silent.Url("/d0"))));
}

}  // namespace
}  // namespace quillorn
