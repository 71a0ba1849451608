// Choosing a directory: the main window's list of labels, the label lookup
// and "Next", over an abstract list so that the rules run without widgets.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "app/program_state.h"
#include "automation/embedded_browser.h"

namespace quillorn {

// The main window's list `List1`: entries in the order they were added.
class DirectoryListView {
 public:
  virtual ~DirectoryListView() = default;
  virtual int Count() const = 0;
  virtual std::string Text(int index) const = 0;
  // The current entry's index, or -1 when no entry is current.
  virtual int Current() const = 0;
  virtual void Append(const std::string& label) = 0;
  // Removes every entry; afterwards no entry is current.
  virtual void Clear() = 0;
  // Makes entry `index` current. Like a user's click, this raises the
  // selection event, which runs DirectoryNavigator::OnSelected before it
  // returns.
  virtual void MakeCurrent(int index) = 0;
};

// The ten built-in labels: host-name fragments of ten directories in "dir.txt".
inline constexpr std::array<std::string_view, 10> kBuiltInLabels = {
    "botw",   "joeant",    "jasminedirectory", "avivadirectory", "gimpsy",
    "skaffe", "exactseek", "ezilon",           "somuch",         "illumirate"};

// Appends the ten built-in labels to the end of the list, in their order.
void AddBuiltInLabels(DirectoryListView& list);

class DirectoryNavigator {
 public:
  DirectoryNavigator(ProgramState& state, DirectoryListView& list, EmbeddedBrowser& browser)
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

 private:
  ProgramState& state_;
  DirectoryListView& list_;
  EmbeddedBrowser& browser_;
};

}  // namespace quillorn
