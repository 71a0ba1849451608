// Choosing a directory: the built-in labels, the label lookup and "Next",
// over an abstract list so that the rules run without widgets.
#pragma once

#include <array>
#include <string_view>

#include "automation/embedded_browser.h"
#include "directories/directory_list_view.h"
#include "directories/directory_state.h"

namespace quillorn {

// The ten built-in labels: host-name fragments of ten directories in "dir.txt".
inline constexpr std::array<std::string_view, 10> kBuiltInLabels = {
    "botw",   "joeant",    "jasminedirectory", "avivadirectory", "gimpsy",
    "skaffe", "exactseek", "ezilon",           "somuch",         "illumirate"};

// Appends the ten built-in labels to the end of the list, in their order.
void AddBuiltInLabels(DirectoryListView& list);

// Where a place in the list (the current entry, the entry made current last)
// is once entry `removed` has been taken out, leaving `count` entries: a place
// behind it moves up with its entry; the removed entry's own place goes to
// the entry now there, or to the one before when it was the last; a place
// before it, and -1 (none), stay.
int PlaceAfterRemoval(int place, int removed, int count);

class DirectoryNavigator {
 public:
  DirectoryNavigator(DirectoryState& state, DirectoryListView& list, EmbeddedBrowser& browser)
      : state_(state), list_(list), browser_(browser) {}

  // The list's selection handler: raised by clicks, by the keyboard, by a
  // click on the entry already current, and when the program makes an entry
  // current.
  void OnSelected(int index);
  // Looks the current entry's label up, stops the browser and sends it to the
  // address found (an empty address when none contains the label).
  void OpenSelectedDirectory();
  // "Next": makes the following entry current and opens it. On the last
  // entry it does nothing.
  void Next();
  // Entry `index` has been taken out of the list: the entry made current last
  // is still the one "Next" counts on from (PlaceAfterRemoval).
  void OnRemoved(int index);

 private:
  DirectoryState& state_;
  DirectoryListView& list_;
  EmbeddedBrowser& browser_;
};

}  // namespace quillorn
