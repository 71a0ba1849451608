// The list's labels gathered apart from any widget: the rules fill it as
// they fill the shown list (AddBuiltInLabels, AppendAddedLinks), and the
// shown list then takes them all in one step.
#pragma once

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "directories/directory_list_view.h"

namespace quillorn {

class DirectoryLabels : public DirectoryListView {
 public:
  int Count() const override { return static_cast<int>(labels_.size()); }
  std::string Text(int index) const override { return labels_.at(index); }
  // No entry is ever current: the labels are not shown.
  int Current() const override { return -1; }
  void Append(const std::string& label) override { labels_.push_back(label); }
  void AppendAll(std::vector<std::string> labels) override {
    labels_.insert(labels_.end(), std::make_move_iterator(labels.begin()),
                   std::make_move_iterator(labels.end()));
  }
  void Clear() override { labels_.clear(); }
  void MakeCurrent(int) override {}

  // The labels, in their order; the list is empty afterwards.
  std::vector<std::string> Take() { return std::exchange(labels_, {}); }

 private:
  std::vector<std::string> labels_;
};

}  // namespace quillorn
