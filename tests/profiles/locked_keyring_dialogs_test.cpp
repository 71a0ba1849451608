// The profile dialogs while the keyring stays locked: it holds the profile's
// password, but every unlock prompt is dismissed.
#include <filesystem>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm/messagedialog.h>

#include "app/program_state.h"
#include "profiles/profile_editor_dialog.h"
#include "profiles/profile_format.h"
#include "profiles/profile_list_dialog.h"
#include "profiles/secret_service_store.h"
#include "support/gui_support.h"
#include "support/test_keyring.h"
#include "widgets/modal.h"

namespace quillorn {

namespace testing {

// The attributes have to match what the program's own store writes, folder included, or the item
// would belong to no profile of this folder. A failure throws, so a caller cannot go on with a
// keyring that has no password to withhold.
void StoreBeforeLocking(TestKeyring& keyring) {
  // As the program keeps it.
  if (!keyring.StoreFromOutside({"xdg:schema", "org.quillorn.Quillorn.ProfilePassword",
                                 "application", "org.quillorn.Quillorn", "profile", "Shop",
                                 "folder", TestProgramFiles().folder.string()},
                                "Quillorn password for profile \u201cShop\u201d", "shop-pw")) {
    throw std::runtime_error("cannot store the item to lock away");
  }
}

}  // namespace testing

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::RunFor;
using testing::WaitUntil;

// Runs the button's handlers before it returns. No pointer event is involved, so the button's
// place, focus or sensitivity plays no part.
void Click(Gtk::Button& button) { g_signal_emit_by_name(button.gobj(), "clicked"); }

TEST(LockedKeyring, ARenameIsRefusedWhileThePasswordCannotBeReadAndThePasswordStays) {
  testing::ResetProgramFolder({}, "");
  const fs::path info = testing::TestProgramFiles().ProfileFolder();
  const SiteProfile shop{"Shop", "http://shop.example/", "", "", "", "", "http://"};
  testing::WriteFile(info / "Shop.txt", FormatProfileFile(shop));
  const testing::TestKeyring& keyring = testing::TestKeyring::Current();
  ProgramState state;
  // The folder given here is the same one StoreBeforeLocking() puts in the item, which ties the
  // item to this profile.
  state.Passwords = std::make_shared<ProfilePasswords>(
      std::make_unique<SecretServiceStore>(testing::TestProgramFiles().folder));
  Gtk::Window parent;
  parent.present();
  ShowModal(std::make_unique<ProfileListDialog>(info, state), parent);
  // The dialogs come outermost first: the list is 0, the editor 1, and a message over the editor
  // 2.
  auto* list = dynamic_cast<ProfileListDialog*>(OpenDialogs(parent).at(0));
  ASSERT_NE(list, nullptr);
  Click(list->edit_button());
  // The editor opens only after the keyring has been asked for the password, so it is waited for
  // and not expected right after the click.
  ASSERT_TRUE(WaitUntil([&] { return OpenDialogs(parent).size() == 2; }, 30));
  auto* editor = dynamic_cast<ProfileEditorDialog*>(OpenDialogs(parent).at(1));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->password_entry().get_text().raw(), "") << "the keyring gave nothing";

  // The new title is refused: the password could not go with it.
  editor->title_entry().set_text("Store");
  Click(editor->ok_button());
  ASSERT_TRUE(WaitUntil([&] { return OpenDialogs(parent).size() == 3 && !editor->Busy(); }, 30))
      << "no message over the editor";
  auto* message = dynamic_cast<Gtk::MessageDialog*>(OpenDialogs(parent).at(2));
  ASSERT_NE(message, nullptr);
  EXPECT_THAT(message->property_secondary_text().get_value().raw(),
              HasSubstr("cannot be read from the keyring"));
  EXPECT_EQ(editor->title_entry().get_text().raw(), "Store");
  // The refusal comes before any file is touched: the old file is still there and no new one was
  // begun.
  EXPECT_TRUE(fs::exists(info / "Shop.txt"));
  EXPECT_FALSE(fs::exists(info / "Store.txt"));
  // The search counts the item while it is locked; only reading its password would need the
  // unlock.
  EXPECT_EQ(keyring.SearchFromOutside("Shop").size(), 1u);
  message->response(Gtk::ResponseType::OK);
  RunFor(0.01);

  // With the password typed, the rename goes on; the locked item stays.
  editor->password_entry().set_text("typed-pw");
  Click(editor->ok_button());
  ASSERT_TRUE(WaitUntil([&] { return OpenDialogs(parent).size() == 2 && !editor->Busy(); }, 30));
  RunFor(0.05);
  // Before this save index 1 was the editor; now the editor has closed and the message over the
  // list has its place. The cast gives null for any other window there.
  message = dynamic_cast<Gtk::MessageDialog*>(OpenDialogs(parent).at(1));
  ASSERT_NE(message, nullptr);
  EXPECT_THAT(message->property_text().get_value().raw(),
              HasSubstr("can be used until the program ends"));
  EXPECT_FALSE(fs::exists(info / "Shop.txt"));
  EXPECT_TRUE(fs::exists(info / "Store.txt"));
  // The typed password is held in memory only, so the keyring still has its one item for the old
  // title.
  EXPECT_EQ(keyring.SearchFromOutside("Shop").size(), 1u);
  message->response(Gtk::ResponseType::OK);
  // Closes the list and lets the loop finish that while the parent window and the state still
  // exist.
  list->close();
  RunFor(0.05);
}

}  // namespace
}  // namespace quillorn
