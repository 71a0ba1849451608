// The main window's list of directories as the rules see it: entries in the
// order they were added, and the entry that is current.
#pragma once

#include <string>
#include <vector>

namespace quillorn {

class DirectoryListView {
 public:
  virtual ~DirectoryListView() = default;
  virtual int Count() const = 0;
  virtual std::string Text(int index) const = 0;
  // The current entry's index, or -1 when no entry is current.
  virtual int Current() const = 0;
  virtual void Append(const std::string& label) = 0;
  // Appends `labels` in their order, as Append would one by one; a list
  // that shows its entries may show them all in one step.
  virtual void AppendAll(std::vector<std::string> labels) {
    for (const std::string& label : labels) Append(label);
  }
  // Removes every entry; afterwards no entry is current.
  virtual void Clear() = 0;
  // Makes entry `index` current. Like a user's click, this raises the
  // selection event, which runs DirectoryNavigator::OnSelected before it
  // returns.
  virtual void MakeCurrent(int index) = 0;
};

}  // namespace quillorn
