/*
 * Turns a selection into a browser request by looking up the current entry's label, and keeps
 * state_.CurrentIndex as the place "Next" counts from.
 */
#include "directories/directory_navigator.h"

#include "directories/label_lookup.h"

namespace quillorn {

void AddBuiltInLabels(DirectoryListView& list) {
  for (std::string_view label : kBuiltInLabels) list.Append(std::string(label));
}

void DirectoryNavigator::OnSelected(int index) {
  // Clicks store their index as well, so "Next" goes on from the entry clicked.
  state_.CurrentIndex = index;
  OpenSelectedDirectory();
}

void DirectoryNavigator::OpenSelectedDirectory() {
  std::string address;
  const int current = list_.Current();
  if (current >= 0) address = FindDirectoryAddress(state_.Directories, list_.Text(current));
  browser_.Stop();
  browser_.Navigate(address);
}

void DirectoryNavigator::Next() {
  if (state_.CurrentIndex + 1 >= list_.Count()) return;  // already on the last entry
  ++state_.CurrentIndex;
  list_.MakeCurrent(state_.CurrentIndex);  // runs OnSelected, nested
  OpenSelectedDirectory();  // the same address again; this request is the one that stays
}

int PlaceAfterRemoval(int place, int removed, int count) {
  if (place < 0 || place < removed) return place;
  if (place > removed) return place - 1;
  // Removing entry 4 of five leaves a count of 4, so place 4 becomes 3; removing the only entry
  // gives -1.
  return place < count ? place : count - 1;
}

void DirectoryNavigator::OnRemoved(int index) {
  state_.CurrentIndex = PlaceAfterRemoval(state_.CurrentIndex, index, list_.Count());
}

}  // namespace quillorn
