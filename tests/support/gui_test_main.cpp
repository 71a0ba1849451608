// main() for tests that drive real widgets and WebKit views: GTK must be up
// before GoogleTest runs the first test.
#include <csignal>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>

#include "base/translations.h"
#include "widgets/styles.h"

#ifdef QUILLORN_TEST_KEYRING
#include <memory>

#include "support/test_keyring.h"
#endif

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);
  testing::InitGoogleTest(&argc, argv);
#ifdef QUILLORN_TEST_KEYRING
  // A keyring of the test's own, on a session bus of its own: before GTK,
  // since the process keeps the first session bus it connects to.
  auto keyring = std::make_unique<quillorn::testing::TestKeyring>(
      quillorn::testing::KeyringState::QUILLORN_TEST_KEYRING);
#ifdef QUILLORN_TEST_KEYRING_LOCKED
  quillorn::testing::StoreBeforeLocking(*keyring);
  keyring->Lock();
#endif
#endif
  // A GTK critical is a fault of ours: let it fail the test run.
  g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL));
  // The captions are those of the run's language (LANG, LANGUAGE), from the
  // built program folder's catalogues.
  quillorn::UseTranslations(QUILLORN_PROGRAM_DIR "/locale");
  gtk_init();
  Gtk::init_gtkmm_internals();
  quillorn::InstallStyles();
  const int status = RUN_ALL_TESTS();
#ifdef QUILLORN_TEST_KEYRING
  keyring.reset();
#endif
  return status;
}
