// Fakes for the pure logic: a browser that records what it is asked, and a
// list that raises its selection event the way the real one does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "automation/embedded_browser.h"
#include "directories/directory_navigator.h"

namespace quillorn::testing {

class RecordingBrowser : public EmbeddedBrowser {
 public:
  void Navigate(const std::string& address) override {
    calls.push_back("Navigate(" + address + ")");
  }
  void Stop() override { calls.push_back("Stop"); }

  // The address of the last Navigate: the one whose load survives.
  std::string LastAddress() const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
      if (it->rfind("Navigate(", 0) == 0) return it->substr(9, it->size() - 10);
    }
    return "<none>";
  }

  std::vector<std::string> calls;
};

class FakeList : public DirectoryListView {
 public:
  int Count() const override { return static_cast<int>(entries.size()); }
  std::string Text(int index) const override { return entries.at(index); }
  int Current() const override { return current; }
  void Append(const std::string& label) override { entries.push_back(label); }
  void Clear() override {
    entries.clear();
    current = -1;
  }
  void MakeCurrent(int index) override {
    if (index < 0 || index >= Count()) return;
    current = index;
    if (on_selected) on_selected(index);
  }
  // What a user's click does.
  void Click(int index) { MakeCurrent(index); }

  std::vector<std::string> entries;
  int current = -1;
  std::function<void(int)> on_selected;
};

}  // namespace quillorn::testing
