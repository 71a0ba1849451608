/*
 * Adds the icons folder to the default display's icon search path; without a display it does
 * nothing.
 */
#include "app/program_icon.h"

#include <gdkmm/display.h>
#include <gtkmm/icontheme.h>

namespace quillorn {

void InstallProgramIcon(const std::filesystem::path& program_folder) {
  auto display = Gdk::Display::get_default();
  if (!display) return;
  Gtk::IconTheme::get_for_display(display)->add_search_path((program_folder / "icons").string());
}

}  // namespace quillorn
