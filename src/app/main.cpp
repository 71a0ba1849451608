// Quillorn: fills web directories' submission forms from the active site
// profile. The program takes no command line; its data files sit in the
// folder that holds the executable. One copy runs on a program folder: a
// second start on the same folder brings the running copy's window to the
// front and ends (app/running_copy.h).
#include <chrono>
#include <csignal>
#include <iostream>
#include <memory>

#include <gtkmm/application.h>

#include "app/main_window.h"
#include "app/program_icon.h"
#include "app/program_state.h"
#include "app/running_copy.h"
#include "base/folder_lock.h"
#include "base/program_folder.h"
#include "base/translations.h"
#include "profiles/secret_service_store.h"
#include "widgets/styles.h"

int main() {
  // A full disk or a file-size limit must fail a write, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);

  const quillorn::ProgramFiles files{quillorn::RunningProgramFolder()};
  quillorn::UseTranslations(files.Locale());
  quillorn::FolderLock lock(files.Lock());
  if (lock.state() == quillorn::FolderLock::State::kHeldByAnother) {
    std::string why;
    switch (quillorn::PresentRunningCopy(lock, std::chrono::seconds(10), why)) {
      case quillorn::SecondStart::kRun:
        break;
      case quillorn::SecondStart::kPresented:
        return 0;
      case quillorn::SecondStart::kUnreachable:
        std::cerr << "quillorn: another copy of the program runs on " << files.folder.string()
                  << " and did not answer when asked to show its window (" << why << ")\n";
        return 1;
    }
  } else if (lock.state() == quillorn::FolderLock::State::kUnavailable) {
    std::cerr << "quillorn: cannot lock " << files.Lock().string() << " (" << lock.error()
              << "); another copy on this folder would not be noticed\n";
  }

  // NON_UNIQUE: copies on other program folders run side by side; the lock
  // keeps a folder to one copy.
  auto app =
      Gtk::Application::create(quillorn::kApplicationId, Gio::Application::Flags::NON_UNIQUE);
  quillorn::ProgramState state;
  // Profile passwords live in the desktop's keyring, apart from those of any
  // other program folder.
  state.Passwords->UseKeyring(std::make_unique<quillorn::SecretServiceStore>(files.folder));
  std::unique_ptr<quillorn::MainWindow> window;
  bool ending = false;

  app->signal_activate().connect([&] {
    if (window) {
      // A second start on this folder asked for the window.
      if (!ending) window->present();
      return;
    }
    quillorn::InstallStyles();
    quillorn::InstallProgramIcon(files.folder);
    window = std::make_unique<quillorn::MainWindow>(files, state, std::cerr);
    window->Load();
    window->signal_hide().connect([&] {  // "Exit" or the close box
      ending = true;
      app->quit();
    });
    app->add_window(*window);
    window->present();
    // Asked only now, so that a second start finds a window to present.
    auto connection = app->get_dbus_connection();
    quillorn::OwnFolderName(connection ? connection->gobj() : nullptr, lock);
  });
  const int status = app->run(0, nullptr);
  window.reset();
  return status;
}
