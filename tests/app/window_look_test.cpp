// Every window and dialog at the desktop's text scales (1, 1.25 and 1.5, the
// gtk-xft-dpi setting), in the dark style, and under a right-to-left
// direction: drawn into screenshots, no caption cut and every text read with
// enough contrast on its own pixels. The captions are whatever the language
// of the run gives (LANG), so that a translation is checked by running the
// binary under its language.
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <locale>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm/settings.h>

#include "app/about_box.h"
#include "app/main_window.h"
#include "base/contrast.h"
#include "checks/check_directories_dialog.h"
#include "checks/submissions_window.h"
#include "directories/add_links_dialog.h"
#include "profiles/profile_editor_dialog.h"
#include "profiles/profile_list_dialog.h"
#include "support/caption_fit.h"
#include "support/gui_support.h"
#include "support/local_http_server.h"
#include "support/temp_folder.h"
#include "support/window_pixels.h"
#include "widgets/modal.h"

namespace quillorn {
namespace {

using testing::CaptionsThatDoNotFit;
using ::testing::IsEmpty;
using testing::RunFor;
using testing::WaitUntil;

// A text scale and a style a run is made in.
struct Look {
  double scale;
  bool dark;
  std::string Name() const {
    std::ostringstream name;
    name.imbue(std::locale::classic());  // "1.5" in every language
    name << (dark ? "dark" : "light") << "-" << scale;
    return name.str();
  }
};
const Look kLooks[] = {{1.0, false}, {1.25, false}, {1.5, false}, {1.0, true}, {1.5, true}};

// Where the screenshots go: QUILLORN_SCREENSHOTS, or build/screenshots.
std::filesystem::path ScreenshotFolder() {
  const char* chosen = std::getenv("QUILLORN_SCREENSHOTS");
  return chosen != nullptr && *chosen != '\0' ? std::filesystem::path(chosen)
                                              : std::filesystem::path(QUILLORN_SCREENSHOT_DIR);
}

// The language the captions are in, for the screenshots' names ("C", "de_DE").
std::string Language() {
  const char* locale = std::setlocale(LC_MESSAGES, nullptr);
  std::string language = locale != nullptr ? locale : "C";
  return language.substr(0, language.find('.'));
}

void SetLook(const Look& look) {
  auto settings = Gtk::Settings::get_default();
  settings->property_gtk_xft_dpi() = static_cast<int>(look.scale * 96 * 1024 + 0.5);
  settings->property_gtk_application_prefer_dark_theme() = look.dark;
  RunFor(0.2);
}

class WindowLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Serve("/botw/submit", "<form><input name=title></form>");
    testing::ResetProgramFolder({server.Url("/botw/submit")}, server.Url("/added") + "\r\n");
    const ProgramFiles& files = testing::TestProgramFiles();
    testing::WriteFile(files.ProfileFolder() / "Example Site.txt", "");
    // A listing lost, in the Submissions window's red words and the list's mark.
    const std::string botw = server.Url("/botw/submit");
    testing::WriteFile(files.Submissions(), "2026-07-01\tExample Site\t" + botw + "\r\n");
    testing::WriteFile(files.Listings(),
                       "2026-07-02\tExample Site\t" + botw + "\tlost\ton the results\t\t\t\t\r\n");
    state.ActiveProfile.Title = "Example Site";
    state.ProfileChosen = true;
    window = std::make_unique<MainWindow>(files, state, diagnostics);
    SiteCheckOptions options;
    options.time_limit_ms = 8000;
    window->set_check_options(options);
    window->Load();
    window->present();
    ASSERT_TRUE(WaitUntil([&] { return window->get_mapped(); }));
  }
  void TearDown() override {
    CloseAll();
    SetLook({1.0, false});
    Gtk::Widget::set_default_direction(Gtk::TextDirection::LTR);
    window.reset();
    RunFor(0.05);
    std::filesystem::remove(testing::TestProgramFiles().Submissions());
    std::filesystem::remove(testing::TestProgramFiles().Listings());
  }

  void CloseAll() {
    for (auto dialogs = OpenDialogs(*window); !dialogs.empty(); dialogs.pop_back()) {
      dialogs.back()->close();
    }
    if (SubmissionsWindow* submissions = window->submissions_window()) submissions->close();
    RunFor(0.05);  // they are deleted when idle
  }

  // `shown` once it is mapped and laid out.
  Gtk::Window& LaidOut(Gtk::Window* shown) {
    if (shown == nullptr) throw std::runtime_error("the window did not open");
    EXPECT_TRUE(
        WaitUntil([&] { return shown->get_mapped() && shown->get_child()->get_width() > 0; }));
    RunFor(0.15);  // let the first allocations settle
    return *shown;
  }
  Gtk::Window& Innermost() {
    Gtk::Window* shown = nullptr;
    WaitUntil([&] {
      auto dialogs = OpenDialogs(*window);
      shown = dialogs.empty() ? nullptr : dialogs.back();
      return shown != nullptr;
    });
    return LaidOut(shown);
  }
  Gtk::Window& Open(const std::string& which) {
    if (which == "main") return *window;
    if (which == "about") {
      window->activate_action("win.about");
    } else if (which == "urls" || which == "information") {
      window->activate_action("win.select-profile");
      if (which == "information") {
        auto& list = dynamic_cast<ProfileListDialog&>(Innermost());
        g_signal_emit_by_name(list.add_button().gobj(), "clicked");
      }
    } else if (which == "add-links") {
      g_signal_emit_by_name(window->add_links_button().gobj(), "clicked");
    } else if (which == "check-directories") {
      window->activate_action("win.check-directories");
      auto& check = dynamic_cast<CheckDirectoriesDialog&>(Innermost());
      EXPECT_TRUE(WaitUntil([&] { return !check.checking(); }));
      RunFor(0.2);
    } else if (which == "submissions") {
      window->activate_action("win.submissions");
      return LaidOut(window->submissions_window());
    } else if (which == "message") {
      ShowError(*window, "The links could not be added.",
                "Writing /home/user/Quillorn/addedlinks.txt failed: No space left on device. "
                "Nothing was added; your text is still here.");
    }
    return Innermost();
  }

  const std::vector<std::string> kWindows{"main",        "about",     "urls",
                                          "information", "add-links", "check-directories",
                                          "submissions", "message"};

  testing::LocalHttpServer server;
  ProgramState state;
  std::ostringstream diagnostics;
  std::unique_ptr<MainWindow> window;
};

// What keeps `shown` from reading whole: its captions that do not fit, and
// its texts (and the About box's rule) whose contrast is under 4.5:1 on the
// pixels it is drawn in, which are saved to `png`.
// A change of scale, style or direction reaches a window over a few frames:
// its captions are measured once they fit, or after 5 s.
std::vector<std::string> SettledCaptionFaults(Gtk::Window& shown) {
  std::vector<std::string> faults = CaptionsThatDoNotFit(shown);
  for (int wait = 0; wait < 50 && !faults.empty(); ++wait) {
    RunFor(0.1);
    faults = CaptionsThatDoNotFit(shown);
  }
  return faults;
}

std::vector<std::string> LookFaults(Gtk::Window& shown, const std::filesystem::path& png) {
  std::vector<std::string> faults = SettledCaptionFaults(shown);
  const testing::WindowPixels pixels = testing::DrawWindow(shown, png);
  if (pixels.empty()) faults.push_back("the window could not be drawn");
  for (const testing::TextContrast& text : testing::TextContrasts(shown, pixels)) {
    if (text.contrast < kReadableContrast) {
      std::ostringstream why;
      why << text.what << ": contrast " << text.contrast << ":1";
      faults.push_back(why.str());
    }
  }
  if (auto* about = dynamic_cast<AboutBox*>(&shown)) {
    // The rule is the widget between the version and the web address.
    Gtk::Widget* rule = about->version_label().get_next_sibling();
    const double contrast = testing::DrawnContrast(shown, *rule, pixels);
    if (contrast < kReadableContrast) {
      faults.push_back("the rule: contrast " + std::to_string(contrast) + ":1");
    }
  }
  return faults;
}

TEST_F(WindowLookTest, EveryWindowReadsWholeAtEveryTextScaleAndStyle) {
  const std::filesystem::path folder = ScreenshotFolder();
  for (const Look& look : kLooks) {
    SetLook(look);
    for (const std::string& which : kWindows) {
      SCOPED_TRACE(which + " at " + look.Name());
      Gtk::Window& shown = Open(which);
      const std::filesystem::path png =
          folder / (Language() + "-" + look.Name() + "-" + which + ".png");
      EXPECT_THAT(LookFaults(shown, png), IsEmpty()) << "see " << png;
      CloseAll();
    }
  }
}

// The places of the controls of a fixed layout (or the main window's area),
// each as its left and right edges and its top.
struct Edges {
  int left, right, top;
};
std::vector<Edges> PlacesIn(Gtk::Widget& layout) {
  std::vector<Edges> places;
  for (Gtk::Widget* child = layout.get_first_child(); child != nullptr;
       child = child->get_next_sibling()) {
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(child->gobj(), layout.gobj(), &bounds)) continue;
    places.push_back({static_cast<int>(bounds.origin.x),
                      static_cast<int>(bounds.origin.x + bounds.size.width),
                      static_cast<int>(bounds.origin.y)});
  }
  return places;
}

TEST_F(WindowLookTest, RightToLeftMirrorsEveryWindowWithNothingOverlapping) {
  const std::filesystem::path folder = ScreenshotFolder();
  // The main window's controls are in its area, the fixed dialogs' in their
  // layout; the boxes of the others GTK mirrors itself.
  auto layout_of = [this](const std::string& which, Gtk::Window& shown) -> Gtk::Widget* {
    if (which == "main") return &const_cast<ControlArea&>(window->control_area());
    return dynamic_cast<ScaledLayout*>(shown.get_child());
  };
  for (double scale : {1.0, 1.5}) {
    SetLook({scale, false});
    for (const std::string& which : kWindows) {
      SCOPED_TRACE(which + " at " + std::to_string(scale));
      Gtk::Widget* layout = layout_of(which, Open(which));
      const std::vector<Edges> ltr = layout != nullptr ? PlacesIn(*layout) : std::vector<Edges>{};
      if (which != "main") CloseAll();
      Gtk::Widget::set_default_direction(Gtk::TextDirection::RTL);
      RunFor(0.1);
      Gtk::Window& shown = Open(which);
      ASSERT_EQ(shown.get_direction(), Gtk::TextDirection::RTL);
      layout = layout_of(which, shown);
      if (layout != nullptr) {
        // Each control as far from the right edge as it was from the left.
        auto unmirrored = [&] {
          std::vector<std::string> faults;
          const int width = layout->get_width();
          const std::vector<Edges> rtl = PlacesIn(*layout);
          if (rtl.size() != ltr.size()) return std::vector<std::string>{"controls differ"};
          for (std::size_t k = 0; k < ltr.size(); ++k) {
            if (rtl[k].left != width - ltr[k].right || rtl[k].right != width - ltr[k].left ||
                rtl[k].top != ltr[k].top) {
              std::ostringstream why;
              why << "control " << k << " at " << rtl[k].left << ".." << rtl[k].right << ", "
                  << rtl[k].top << " down; left to right " << ltr[k].left << ".." << ltr[k].right
                  << " of " << width;
              faults.push_back(why.str());
            }
          }
          return faults;
        };
        WaitUntil([&] { return unmirrored().empty(); }, 5);
        EXPECT_THAT(unmirrored(), IsEmpty());
      }
      std::ostringstream name;
      name.imbue(std::locale::classic());  // "1.5" in every language
      name << Language() << "-rtl-" << scale << "-" << which << ".png";
      EXPECT_THAT(LookFaults(shown, folder / name.str()), IsEmpty()) << "see " << name.str();
      CloseAll();
      Gtk::Widget::set_default_direction(Gtk::TextDirection::LTR);
      RunFor(0.1);
    }
  }
}

TEST_F(WindowLookTest, AnOpenDialogFollowsAChangeOfTheTextScale) {
  Gtk::Window& list = Open("urls");
  ASSERT_EQ(list.get_child()->get_width(), 320);
  SetLook({1.5, false});
  ASSERT_TRUE(WaitUntil([&] { return list.get_child()->get_width() == 480; }));
  EXPECT_EQ(list.get_child()->get_height(), 432);
  EXPECT_THAT(SettledCaptionFaults(list), IsEmpty());
  // The main window's area follows too: its natural size is 12030 x 8130
  // twips, 10 twips to a pixel at 1.5.
  int minimum = 0, natural = 0, ignored = 0;
  const_cast<ControlArea&>(window->control_area())
      .measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
  EXPECT_EQ(natural, 1203);
}

}  // namespace
}  // namespace quillorn
