// A main window on a one-directory program folder whose directory page the
// test serves: the fixture of the tests that fill real pages.
#pragma once

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "support/gui_support.h"
#include "support/local_http_server.h"
#include "support/pointer_click.h"

namespace quillorn::testing {

class FillingWindowTest : public ::testing::Test {
 protected:
  // The window is up and has filled its help page.
  void SetUp() override {
    ResetProgramFolder({DirectoryAddress()}, "");
    window = std::make_unique<MainWindow>(TestProgramFiles(), state, diagnostics);
    window->signal_filled().connect([this](const FillReport& r) { reports.push_back(r); });
    window->Load();
    window->present();
    ASSERT_TRUE(WaitUntil([&] { return !reports.empty(); }));
    reports.clear();
  }
  void TearDown() override {
    window.reset();
    RunFor(0.05);
  }

  // The one directory's address, as "dir.txt" holds it.
  virtual std::string DirectoryAddress() { return server.Url("/botw/submit"); }

  // Serves `html` as the directory page (with further `headers`, each
  // "Name: value\r\n"), opens it and returns its fill report.
  FillReport OpenAndFill(const std::string& html, double seconds = 20,
                         const std::string& headers = "") {
    server.Serve("/botw/submit", html, "text/html; charset=utf-8", headers);
    reports.clear();
    window->directory_list().MakeCurrent(0);
    EXPECT_TRUE(WaitUntil([&] { return !reports.empty(); }, seconds)) << "no fill report";
    return reports.empty() ? FillReport{} : reports.front();
  }
  // Evaluates `script` in the page's own world.
  std::string Page(const std::string& script) {
    return EvaluateInPage(window->browser().view(), script);
  }
  // Clicks the middle of the page's element `selector` with the real pointer
  // (X11 only: see DisplayIsX11), so that the page sees a user's gesture.
  void ClickElement(const std::string& selector) {
    const std::string box = Page("(() => { const r = document.querySelector('" + selector +
                                 "').getBoundingClientRect();"
                                 " return Math.round(r.x + r.width / 2) + ' ' +"
                                 " Math.round(r.y + r.height / 2); })()");
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(box.c_str(), "%lf %lf", &x, &y), 2) << box;
    std::string error;
    ASSERT_TRUE(ClickAt(window->browser().widget().gobj(), x, y, &error)) << error;
  }

  LocalHttpServer server;
  ProgramState state;
  std::ostringstream diagnostics;
  std::unique_ptr<MainWindow> window;
  std::vector<FillReport> reports;
};

}  // namespace quillorn::testing
