#!/usr/bin/env python3
"""The user's road on a Wayland compositor, driven from outside.

The same road as road_test.py, with the program on GTK's Wayland backend.
Wayland gives a test no way to move the pointer or type keys into another
program's windows, so the road's X-only steps are taken the way a user
without a pointer takes them:
- a menu-bar entry ("Information", "Select..."; "File", "Exit"): the menu
  titles offer no accessible action, so the test activates the window action
  the entry names, through the org.gtk.Actions interface the application
  exports on its session bus (window_actions.py);
- a directory entry: chosen through the list's accessible selection, as a
  screen reader chooses it, where on X11 the pointer clicks it;
- sending a filled form (a click on the page's "Send" button, which records
  the submission): not taken here, since the page's content is not in the
  accessibility tree and no pointer can reach it.
Everything else (buttons, text boxes, the profile list) goes through the
accessibility tree on both.

Needs a Wayland compositor and a session bus of its own: run it under
`wayland_session.py --`, which starts a headless weston. The road's throwaway
keyring runs on that bus, as on X11 it runs on the bus of dbus-run-session.
"""

import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from atspi_driver import StepFailed, select_entry  # noqa: E402
from road_test import Road, walk_road  # noqa: E402
from window_actions import WindowActions  # noqa: E402

# The application's object path on the bus, from its id "org.quillorn.Quillorn".
APPLICATION_PATH = "/org/quillorn/Quillorn"
# The window action each menu entry of the road names.
MENU_ACTIONS = {
    ("Information", "Select..."): "select-profile",
    ("File", "Check Directories..."): "check-directories",
    ("File", "Exit"): "exit",
}


class WaylandRoad(Road):
    backend = "wayland"

    def start(self):
        super().start()
        self.actions = WindowActions(self.process.pid, APPLICATION_PATH)

    def choose_menu_entry(self, menu, entry):
        try:
            self.actions.activate(MENU_ACTIONS[(menu, entry)])
        except StepFailed:
            # "Exit" may end the program before its answer is sent; the road
            # checks how it ended.
            if self.process.poll() is None:
                raise

    def open_directory(self, caption):
        select_entry(self.directories(), self.directory_index(caption))

    def send_form(self, site, since_load):
        # No pointer reaches the page here, and the page offers no accessible
        # action: sending a form by hand is taken on X11 only.
        return False


def main():
    if not os.environ.get("WAYLAND_DISPLAY") or os.environ.get("DISPLAY"):
        print("FAIL: needs a Wayland display and no X display; "
              "run under tests/e2e/wayland_session.py --")
        return 1
    return walk_road(WaylandRoad, __doc__.splitlines()[0])


if __name__ == "__main__":
    sys.exit(main())
