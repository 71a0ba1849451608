// What the program asks of the browser inside its main window. The WebKit view
// implements it; tests use a recording fake.
#pragma once

#include <string>

namespace quillorn {

class EmbeddedBrowser {
 public:
  virtual ~EmbeddedBrowser() = default;
  // Starts loading `address` and returns at once. A plain file path (it
  // begins with "/") opens that file; an empty address opens a blank page;
  // anything else is handed to the engine as it is.
  virtual void Navigate(const std::string& address) = 0;
  // Cancels a load in progress.
  virtual void Stop() = 0;
};

}  // namespace quillorn
