// main() for tests that drive real widgets and WebKit views: GTK must be up
// before GoogleTest runs the first test.
#include <csignal>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>

#include "app/styles.h"

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);
  testing::InitGoogleTest(&argc, argv);
  gtk_init();
  Gtk::init_gtkmm_internals();
  quillorn::InstallStyles();
  return RUN_ALL_TESTS();
}
