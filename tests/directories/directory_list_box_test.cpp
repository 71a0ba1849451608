// The directory list widget on its own, in a real window: entries and their
// bytes, what the rows show, the selection event, scrolling, and rows made
// only for what is on screen.
#include "directories/directory_list_box.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include "base/display_text.h"
#include "directories/directory_navigator.h"
#include "support/fakes.h"
#include "support/gui_support.h"

namespace quillorn {
namespace {

using testing::RunFor;
using testing::WaitUntil;

std::vector<std::string> Links(int count) {
  std::vector<std::string> links;
  for (int i = 0; i < count; ++i) links.push_back("http://link" + std::to_string(i) + ".example/");
  return links;
}

class DirectoryListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.set_default_size(240, 300);
    window.set_child(list);
    list.set_on_selected([this](int index) { raised.push_back(index); });
    window.present();
    ASSERT_TRUE(WaitUntil([&] { return window.get_mapped(); }));
  }
  void TearDown() override {
    window.unset_child();
    window.destroy();
    RunFor(0.02);
  }

  // True once entry `index` has a row that lies wholly inside the list.
  bool Visible(int index) {
    DirectoryRow* row = list.RowShowing(index);
    graphene_rect_t bounds;
    if (row == nullptr ||
        !gtk_widget_compute_bounds(GTK_WIDGET(row->gobj()), GTK_WIDGET(list.gobj()), &bounds)) {
      return false;
    }
    // Rows out of view keep no room at all.
    return bounds.size.height > 0 && bounds.origin.y >= 0 &&
           bounds.origin.y + bounds.size.height <= list.get_height();
  }
  // Rows that exist, bound to an entry or not.
  int RowsMade() {
    int rows = 0;
    for (Gtk::Widget* w = list.list_view().get_first_child(); w; w = w->get_next_sibling()) ++rows;
    return rows;
  }

  Gtk::Window window;
  DirectoryListBox list;
  std::vector<int> raised;  // the selection events, by entry
};

TEST_F(DirectoryListBoxTest, EntriesKeepTheirBytesAndRowsShowThemMadeValidAndCut) {
  const std::vector<std::string> labels = {"botw", "", "http://caf\xe9.example/\x80",
                                           "http://" + std::string(5000, 'x'),
                                           std::string("nul\0inside", 10)};
  list.Append(labels[0]);
  list.AppendAll({labels.begin() + 1, labels.end()});
  ASSERT_EQ(list.Count(), static_cast<int>(labels.size()));
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(list.Text(static_cast<int>(i)), labels[i]) << i;
    ASSERT_TRUE(WaitUntil([&] { return list.RowShowing(static_cast<int>(i)) != nullptr; })) << i;
    Gtk::Label& label = list.RowShowing(static_cast<int>(i))->label();
    EXPECT_EQ(label.get_text().raw(), DisplayLine(labels[i])) << i;
    EXPECT_TRUE(label.get_text().validate()) << i;
    EXPECT_EQ(label.get_ellipsize(), Pango::EllipsizeMode::END);
  }
  EXPECT_EQ(list.RowShowing(3)->label().get_text().raw(),
            "http://" + std::string(993, 'x') + "\u2026");
  EXPECT_TRUE(raised.empty());
  EXPECT_EQ(list.Current(), -1);
}

TEST_F(DirectoryListBoxTest, TheSelectionEventRunsForTheProgramAndTheUserButNotOnClear) {
  list.AppendAll(Links(20));
  list.MakeCurrent(0);
  list.MakeCurrent(0);                                 // already current: raised all the same
  list.list_view().get_model()->select_item(5, true);  // what a click or the keyboard does
  list.MakeCurrent(20);                                // past the end: nothing
  list.MakeCurrent(-1);
  EXPECT_EQ(raised, (std::vector<int>{0, 0, 5}));
  EXPECT_EQ(list.Current(), 5);

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Current(), -1);
  list.AppendAll(Links(20));
  EXPECT_EQ(list.Current(), -1);
  EXPECT_EQ(raised.size(), 3u);
  list.MakeCurrent(5);
  EXPECT_EQ(raised.back(), 5);
  EXPECT_EQ(list.Current(), 5);
}

TEST_F(DirectoryListBoxTest, ReplaceChangesWhatDiffersAndKeepsTheCurrentEntryWithoutTheEvent) {
  list.AppendAll(Links(50));
  list.MakeCurrent(30);
  ASSERT_TRUE(WaitUntil([&] { return Visible(30); }, 5));
  raised.clear();

  std::vector<std::string> labels = Links(50);
  labels.push_back("http://new.example/");
  list.Replace(labels);  // what "Add Links" gives most often: one more line
  EXPECT_EQ(list.Count(), 51);
  EXPECT_EQ(list.Text(50), "http://new.example/");
  labels[10] = "http://changed.example/";      // a line edited by hand, before the current entry
  labels[30] = "http://changed-too.example/";  // and the current entry's own
  list.Replace(labels);
  EXPECT_EQ(list.Text(10), "http://changed.example/");
  EXPECT_EQ(list.Current(), 30);
  ASSERT_TRUE(WaitUntil(
      [&] {
        return list.RowShowing(30) != nullptr &&
               list.RowShowing(30)->label().get_text() == "http://changed-too.example/";
      },
      5));
  list.Replace(labels);  // the same labels: nothing changes
  EXPECT_EQ(list.Count(), 51);
  EXPECT_EQ(list.Current(), 30);
  EXPECT_TRUE(raised.empty()) << "the selection event ran for entry " << raised.front();

  list.Replace(Links(20));  // the current entry is gone: none is current
  EXPECT_EQ(list.Count(), 20);
  EXPECT_EQ(list.Current(), -1);
  EXPECT_TRUE(raised.empty());
}

TEST_F(DirectoryListBoxTest, TheEntryMadeCurrentIsScrolledIntoView) {
  list.AppendAll(Links(3000));  // not laid out yet when the first is made current
  for (int index : {2999, 1500, 40, 0}) {
    list.MakeCurrent(index);
    EXPECT_TRUE(WaitUntil([&] { return Visible(index); }, 5)) << index;
  }

  // "Next" after a click on entry 99, the list since scrolled back to the top.
  testing::RecordingBrowser browser;
  DirectoryState state;
  DirectoryNavigator navigator(state, list, browser);
  list.set_on_selected([&](int index) { navigator.OnSelected(index); });
  list.list_view().get_model()->select_item(99, true);
  list.MakeCurrent(0);
  ASSERT_TRUE(WaitUntil([&] { return Visible(0); }, 5));
  state.CurrentIndex = 99;
  navigator.Next();
  EXPECT_EQ(list.Current(), 100);
  EXPECT_TRUE(WaitUntil([&] { return Visible(100); }, 5));
}

TEST_F(DirectoryListBoxTest, RowsAreMadeOnlyNearTheVisiblePart) {
  for (int round = 0; round < 2; ++round) {  // start-up, then the rebuild after "Add Links"
    list.Clear();
    AddBuiltInLabels(list);
    list.AppendAll(Links(10000));
    RunFor(0.2);
    EXPECT_EQ(list.Count(), 10010);
    EXPECT_GT(RowsMade(), 10);
    EXPECT_LT(RowsMade(), 400) << "round " << round;
  }
}

TEST_F(DirectoryListBoxTest, RowsUseTheListsFont) {
  AddBuiltInLabels(list);
  ASSERT_TRUE(WaitUntil([&] { return list.RowShowing(0) != nullptr; }));
  const Pango::FontDescription font =
      list.RowShowing(0)->label().get_pango_context()->get_font_description();
  EXPECT_EQ(font.get_family().substr(0, 7), "Verdana") << font.to_string();
  // The style sheet's points come out as pixels at 96 dots per inch.
  const double points =
      font.get_size() / double(Pango::SCALE) * (font.get_size_is_absolute() ? 0.75 : 1);
  EXPECT_DOUBLE_EQ(points, 9) << font.to_string();
  EXPECT_TRUE(list.has_css_class("directory-list"));
}

}  // namespace
}  // namespace quillorn
