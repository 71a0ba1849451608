// The fonts the captions are drawn in, read as a screen reader reads them and
// down to the face fontconfig picked, and the captions of the fixed-size
// dialogs showing whole: the About box, "URLs", "Information", "Add Links".
#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/about_box.h"
#include "app/main_window.h"
#include "checks/submissions_window.h"
#include "directories/add_links_dialog.h"
#include "profiles/profile_editor_dialog.h"
#include "profiles/profile_list_dialog.h"
#include "support/caption_fit.h"
#include "support/gui_support.h"
#include "support/temp_folder.h"
#include "support/text_look.h"
#include "widgets/modal.h"

namespace quillorn {
namespace {

using testing::CaptionsThatDoNotFit;
using ::testing::Contains;
using ::testing::IsEmpty;
using testing::LabelsUnder;
using testing::LookOf;
using testing::RunFor;
using testing::TextLook;
using testing::WaitUntil;

// A font as designed, and the faces that may draw it: the face itself or one
// drawn to the same character widths, which keeps the designed text widths.
struct DesignedFont {
  const char* name;
  std::vector<std::string> faces;
  double size_px;  // points at 96 dots per inch
  int weight;
  bool underlined;
};

const std::vector<std::string> kArialFaces{"Arial", "Liberation Sans", "Arimo"};
const std::vector<std::string> kTimesFaces{"Times New Roman", "Liberation Serif", "Tinos"};
// No free face has Verdana's widths; DejaVu Sans, drawn on Verdana's lines,
// stands in for it.
const std::vector<std::string> kVerdanaFaces{"Verdana", "DejaVu Sans"};

const DesignedFont kDialogFont{"Arial 8.25 pt", kArialFaces, 11, 400, false};
const DesignedFont kAboutTitleFont{"Times New Roman 15.75 pt bold", kTimesFaces, 21, 700, false};
const DesignedFont kAboutVersionFont{"Arial 9 pt", kArialFaces, 12, 400, false};
const DesignedFont kAboutLinkFont{"Arial 8.25 pt underlined", kArialFaces, 11, 400, true};
const DesignedFont kListFont{"Verdana 9 pt", kVerdanaFaces, 12, 400, false};

void ExpectDrawnIn(Gtk::Label& label, const DesignedFont& font) {
  const TextLook look = LookOf(label);
  std::ostringstream seen;
  seen << "\"" << label.get_text() << "\" should be " << font.name << "; asked for \""
       << look.asked_family << "\" " << look.asked_size_px << " px weight " << look.asked_weight
       << (look.underlined ? " underlined" : "") << ", drawn in";
  for (const auto& face : look.faces)
    seen << " \"" << face.family << "\" " << face.size_px << " px weight " << face.weight << ";";
  seen << " (the stand-ins for Arial and Times New Roman come with fonts-liberation2)";
  SCOPED_TRACE(seen.str());
  EXPECT_DOUBLE_EQ(look.asked_size_px, font.size_px);
  EXPECT_EQ(look.asked_weight, font.weight);
  EXPECT_EQ(look.underlined, font.underlined);
  ASSERT_FALSE(look.faces.empty());
  for (const auto& face : look.faces) {
    EXPECT_THAT(font.faces, Contains(face.family));
    EXPECT_DOUBLE_EQ(face.size_px, font.size_px);
    EXPECT_EQ(face.weight, font.weight);
  }
}

class DesignedLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetProgramFolder({"http://directory.example/submit"},
                                "http://www.example.com/added\r\n");
    // A profile, so that "URLs" lists an entry.
    testing::WriteFile(testing::TestProgramFiles().ProfileFolder() / "Example Site.txt", "");
    window = std::make_unique<MainWindow>(testing::TestProgramFiles(), state, diagnostics);
    window->Load();
    window->present();
    ASSERT_TRUE(WaitUntil([&] { return window->get_mapped(); }));
  }
  void TearDown() override {
    CloseDialogs();
    window.reset();
    RunFor(0.05);
  }

  void CloseDialogs() {
    for (auto dialogs = OpenDialogs(*window); !dialogs.empty(); dialogs.pop_back()) {
      dialogs.back()->close();
    }
    RunFor(0.05);  // they are deleted when idle
  }

  // The innermost dialog open over the main window, once it is shown and laid
  // out; `T` is what it must be.
  template <typename T>
  T& Shown() {
    T* dialog = nullptr;
    EXPECT_TRUE(WaitUntil([&] {
      auto dialogs = OpenDialogs(*window);
      dialog = dialogs.empty() ? nullptr : dynamic_cast<T*>(dialogs.back());
      return dialog != nullptr && dialog->get_mapped() && dialog->get_child()->get_width() > 0;
    }));
    if (dialog == nullptr) throw std::runtime_error("the dialog did not open");
    RunFor(0.1);  // let the first allocations settle
    return *dialog;
  }
  AboutBox& OpenAboutBox() {
    window->activate_action("win.about");
    return Shown<AboutBox>();
  }
  ProfileListDialog& OpenProfileList() {
    window->activate_action("win.select-profile");
    return Shown<ProfileListDialog>();
  }
  ProfileEditorDialog& OpenProfileEditor() {
    g_signal_emit_by_name(OpenProfileList().add_button().gobj(), "clicked");
    return Shown<ProfileEditorDialog>();
  }
  AddLinksDialog& OpenAddLinks() {
    g_signal_emit_by_name(window->add_links_button().gobj(), "clicked");
    return Shown<AddLinksDialog>();
  }
  // The fixed-size dialogs by their captions, each with how it is opened.
  std::vector<std::pair<std::string, std::function<Gtk::Window&()>>> FixedSizeDialogs() {
    return {
        {"About Quillorn", [this]() -> Gtk::Window& { return OpenAboutBox(); }},
        {"URLs", [this]() -> Gtk::Window& { return OpenProfileList(); }},
        {"Information", [this]() -> Gtk::Window& { return OpenProfileEditor(); }},
        {"Add Links", [this]() -> Gtk::Window& { return OpenAddLinks(); }},
    };
  }

  ProgramState state;
  std::ostringstream diagnostics;
  std::unique_ptr<MainWindow> window;
};

TEST_F(DesignedLookTest, AboutBoxLabelsAreDrawnInTheirOwnFonts) {
  AboutBox& about = OpenAboutBox();
  ExpectDrawnIn(about.title_label(), kAboutTitleFont);
  ExpectDrawnIn(about.version_label(), kAboutVersionFont);
  ExpectDrawnIn(about.site_link(), kAboutLinkFont);
  // Everything else, "O K" and the copyright line among it, in the dialog font.
  const Gtk::Label* own[] = {&about.title_label(), &about.version_label(), &about.site_link()};
  for (Gtk::Label* label : LabelsUnder(*about.get_child())) {
    if (std::find(std::begin(own), std::end(own), label) == std::end(own))
      ExpectDrawnIn(*label, kDialogFont);
  }
}

TEST_F(DesignedLookTest, DialogCaptionsAreDrawnInTheDialogFont) {
  for (const auto& [title, open] : FixedSizeDialogs()) {
    if (title == "About Quillorn") continue;  // fonts of its own, checked above
    SCOPED_TRACE(title);
    Gtk::Window& dialog = open();
    EXPECT_EQ(dialog.get_title().raw(), title);
    const std::vector<Gtk::Label*> labels = LabelsUnder(*dialog.get_child());
    EXPECT_GE(labels.size(), 3u);
    for (Gtk::Label* label : labels) ExpectDrawnIn(*label, kDialogFont);
    CloseDialogs();
  }
}

TEST_F(DesignedLookTest, DirectoryListIsDrawnInVerdanaOrItsStandIn) {
  const std::vector<Gtk::Label*> labels = LabelsUnder(window->directory_list());
  ASSERT_GE(labels.size(), 11u);  // the ten built-in labels and the added link
  for (Gtk::Label* label : labels) ExpectDrawnIn(*label, kListFont);
}

TEST_F(DesignedLookTest, NoCaptionOfTheFixedSizeDialogsIsCut) {
  for (const auto& [title, open] : FixedSizeDialogs()) {
    SCOPED_TRACE(title);
    Gtk::Window& dialog = open();
    EXPECT_EQ(dialog.get_title().raw(), title);
    EXPECT_THAT(CaptionsThatDoNotFit(dialog), IsEmpty());
    CloseDialogs();
  }
}

TEST_F(DesignedLookTest, NoCaptionOfTheSubmissionsWindowIsCut) {
  window->activate_action("win.submissions");
  SubmissionsWindow* shown = window->submissions_window();
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(
      WaitUntil([&] { return shown->get_mapped() && shown->get_child()->get_width() > 0; }));
  RunFor(0.1);
  EXPECT_EQ(shown->get_title().raw(), "Submissions");
  EXPECT_THAT(CaptionsThatDoNotFit(*shown), IsEmpty());
  shown->close();
}

}  // namespace
}  // namespace quillorn
