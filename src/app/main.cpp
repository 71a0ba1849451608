// Quillorn: fills web directories' submission forms from the active site
// profile. The program takes no command line; its data files sit in the
// folder that holds the executable.
#include <csignal>
#include <iostream>
#include <memory>

#include <gtkmm/application.h>

#include "app/main_window.h"
#include "app/program_icon.h"
#include "app/program_state.h"
#include "base/program_folder.h"
#include "profiles/secret_service_store.h"
#include "widgets/styles.h"

int main() {
  // A full disk or a file-size limit must fail a write, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);

  auto app = Gtk::Application::create("org.quillorn.Quillorn", Gio::Application::Flags::NON_UNIQUE);
  quillorn::ProgramState state;
  const quillorn::ProgramFiles files{quillorn::RunningProgramFolder()};
  // Profile passwords live in the desktop's keyring, apart from those of any
  // other program folder.
  state.Passwords->UseKeyring(std::make_unique<quillorn::SecretServiceStore>(files.folder));
  std::unique_ptr<quillorn::MainWindow> window;

  app->signal_activate().connect([&] {
    quillorn::InstallStyles();
    quillorn::InstallProgramIcon(files.folder);
    window = std::make_unique<quillorn::MainWindow>(files, state, std::cerr);
    window->Load();
    window->signal_hide().connect([&] { app->quit(); });  // "Exit" or the close box
    app->add_window(*window);
    window->present();
  });
  const int status = app->run(0, nullptr);
  window.reset();
  return status;
}
