// The profile dialogs on a desktop where no keyring answers: a session bus
// of the test's own that can start no Secret Service. The program stays
// usable, a password is held until the program ends, and no file holds one
// typed; an earlier version's file keeps the password only it holds.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm/messagedialog.h>

#include "app/program_state.h"
#include "profiles/password_migration.h"
#include "profiles/profile_editor_dialog.h"
#include "profiles/profile_file.h"
#include "profiles/profile_format.h"
#include "profiles/profile_list_dialog.h"
#include "profiles/secret_service_store.h"
#include "support/gui_support.h"
#include "support/temp_folder.h"
#include "widgets/modal.h"

namespace quillorn {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::ReadFile;
using testing::RunFor;
using testing::WaitUntil;

void Click(Gtk::Button& button) { g_signal_emit_by_name(button.gobj(), "clicked"); }

TEST(NoKeyring, APasswordIsHeldForThisRunSaidSoAndWrittenNowhere) {
  testing::ResetProgramFolder({}, "");
  const fs::path info = testing::TestProgramFiles().ProfileFolder();
  ProgramState state;
  state.Passwords = std::make_shared<ProfilePasswords>(
      std::make_unique<SecretServiceStore>(testing::TestProgramFiles().folder));
  Gtk::Window parent;
  parent.present();
  ShowModal(std::make_unique<ProfileListDialog>(info, state), parent);
  auto* list = dynamic_cast<ProfileListDialog*>(OpenDialogs(parent).at(0));
  ASSERT_NE(list, nullptr);

  Click(list->add_button());
  auto* editor = dynamic_cast<ProfileEditorDialog*>(OpenDialogs(parent).at(1));
  ASSERT_NE(editor, nullptr);
  editor->title_entry().set_text("Shop");
  editor->url_entry().set_text("http://shop.example/");
  editor->category_entry().set_text("travel");
  editor->password_entry().set_text("held-pw");
  Click(editor->ok_button());
  ASSERT_TRUE(WaitUntil([&] { return !editor->Busy(); }, 30)) << "no answer";
  RunFor(0.05);

  // The editor closed, the other fields are saved, and a message over the
  // list says the password is not kept.
  auto open = OpenDialogs(parent);
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0], list);
  auto* message = dynamic_cast<Gtk::MessageDialog*>(open[1]);
  ASSERT_NE(message, nullptr);
  EXPECT_THAT(message->property_text().get_value().raw(),
              HasSubstr("can be used until the program ends"));
  EXPECT_THAT(message->property_secondary_text().get_value().raw(),
              ::testing::Not(HasSubstr("held-pw")));
  SiteProfile saved{"Shop", "http://shop.example/", "", "", "", "", "http://"};
  EXPECT_EQ(ReadFile(info / "Shop.txt"), FormatProfileFile(saved, {"travel", "", ""}));
  for (const auto& entry : fs::recursive_directory_iterator(testing::TestProgramFiles().folder)) {
    if (entry.is_regular_file()) {
      EXPECT_EQ(ReadFile(entry.path()).find("held-pw"), std::string::npos) << entry.path();
    }
  }
  message->response(Gtk::ResponseType::OK);
  RunFor(0.01);

  // Until the program ends, the password is there: the editor shows it, and
  // choosing the profile gives it to the filler.
  Click(list->edit_button());
  ASSERT_TRUE(WaitUntil([&] { return OpenDialogs(parent).size() == 2; }, 30));
  editor = dynamic_cast<ProfileEditorDialog*>(OpenDialogs(parent).at(1));
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->password_entry().get_text().raw() == "held-pw");
  Click(editor->cancel_button());
  RunFor(0.01);
  Click(list->ok_button());
  EXPECT_TRUE(OpenDialogs(parent).empty());
  EXPECT_TRUE(state.ActiveChoices.Password == "held-pw");
  EXPECT_EQ(state.ActiveProfile.Title, "Shop");
  RunFor(0.05);
}

// A profile file as an earlier version wrote it: the password as value 10.
std::string EarlierFile(const SiteProfile& profile, const FormChoices& choices) {
  std::string bytes = FormatProfileFile(profile);
  for (int k = 0; k < FormChoices::kCount; ++k) {
    bytes += "\"{\"\r\n\"" + choices.Choice(k) + "\"\r\n\"}\"\r\n";
  }
  return bytes;
}

// The password the file of `name` holds, as the next run reads it.
std::optional<std::string> PasswordInFileOf(const fs::path& info, const std::string& name) {
  return PasswordInFile(ReadProfileFile(info, name));
}

TEST(NoKeyring, AnEarlierVersionsFileKeepsItsPasswordThroughEditAndEveryMessageSaysSo) {
  const fs::path info = testing::TestProgramFiles().ProfileFolder();
  const SiteProfile old{"Old", "http://old.example/", "About", "", "", "", "http://"};
  const FormChoices choices{"arts", "", "old-pw"};
  const struct {
    const char* what;
    std::function<void(ProfileEditorDialog&)> change;
    const char* saved_as;             // the file the profile is in afterwards
    std::optional<std::string> kept;  // the password that file holds
    const char* said;                 // what the message says of it
  } cases[] = {
      {"OK without a change", [](ProfileEditorDialog&) {}, "Old", "old-pw", "still holds"},
      {"a changed field",
       [](ProfileEditorDialog& e) { e.description_view().get_buffer()->set_text("New text"); },
       "Old", "old-pw", "still holds"},
      {"a new title", [](ProfileEditorDialog& e) { e.title_entry().set_text("Renamed"); },
       "Renamed", "old-pw", "still holds"},
      // A password the user types replaces the file's, and is held only.
      {"a typed password", [](ProfileEditorDialog& e) { e.password_entry().set_text("new-pw"); },
       "Old", std::nullopt, "no file holds the password"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ResetProgramFolder({}, "");
    testing::WriteFile(info / "Old.txt", EarlierFile(old, choices));
    ProgramState state;
    state.Passwords = std::make_shared<ProfilePasswords>(
        std::make_unique<SecretServiceStore>(testing::TestProgramFiles().folder));
    Gtk::Window parent;
    parent.present();
    ShowModal(std::make_unique<ProfileListDialog>(info, state), parent);
    auto* list = dynamic_cast<ProfileListDialog*>(OpenDialogs(parent).at(0));
    ASSERT_NE(list, nullptr);
    Click(list->edit_button());
    ASSERT_TRUE(WaitUntil([&] { return OpenDialogs(parent).size() == 2; }, 30));
    auto* editor = dynamic_cast<ProfileEditorDialog*>(OpenDialogs(parent).at(1));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->password_entry().get_text().raw() == "old-pw");
    EXPECT_TRUE(PasswordInFileOf(info, "Old") == "old-pw") << "no keyring took it";

    c.change(*editor);
    Click(editor->ok_button());
    ASSERT_TRUE(WaitUntil([&] { return OpenDialogs(parent).size() == 2 && !editor->Busy(); }, 30));
    RunFor(0.05);
    auto* message = dynamic_cast<Gtk::MessageDialog*>(OpenDialogs(parent).at(1));
    ASSERT_NE(message, nullptr);
    EXPECT_THAT(message->property_secondary_text().get_value().raw(), HasSubstr(c.said));
    EXPECT_TRUE(PasswordInFileOf(info, c.saved_as) == c.kept);
    EXPECT_EQ(fs::exists(info / "Old.txt"), std::string(c.saved_as) == "Old");
    message->response(Gtk::ResponseType::OK);
    list->close();
    RunFor(0.02);
  }
}

}  // namespace
}  // namespace quillorn
