// main() for tests that drive real widgets and WebKit views: GTK must be up
// before GoogleTest runs the first test.
#include <csignal>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>

#include "widgets/styles.h"

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);
  testing::InitGoogleTest(&argc, argv);
  // A GTK critical is a fault of ours: let it fail the test run.
  g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL));
  gtk_init();
  Gtk::init_gtkmm_internals();
  quillorn::InstallStyles();
  return RUN_ALL_TESTS();
}
