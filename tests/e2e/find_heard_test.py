#!/usr/bin/env python3
"""What a screen reader hears of the find bar.

Starts the built program, opens a directory's form page with a pointer click
on its entry, and presses Ctrl+F and types through the X server, as a user
does. Read over AT-SPI, as a screen reader reads it: the focused entry "Find
in page" describes the count of matches as it changes ("1 match" for the
page's heading, "Not found" for a text the page does not hold); Escape closes
the bar, and the entry is no longer shown.

Needs a display and a session bus (run it under
`xvfb-run -a dbus-run-session --`), xdotool and python3-pyatspi.
"""

import os
import shutil
import sys
from pathlib import Path

import pyatspi

sys.path.insert(0, str(Path(__file__).resolve().parent))

from atspi_driver import _xdotool, find_all, wait_heard, wait_until  # noqa: E402
from road_test import Road, Steps, hold_x_display, walk_road  # noqa: E402


class FindHeard(Road):
    def find_entry(self):
        entries = find_all(self.main_window, None, "Find in page")
        return entries[0] if len(entries) == 1 else None

    def wait_heard(self, entry, expected, what):
        wait_heard(what, lambda: entry.description, expected, "the entry", 10)

    def walk(self):
        step = Steps()

        with step("start-up, and a directory's page opened from the list"):
            self.start()
            self.open_directory("botw")
            wait_until('the page of "botw"',
                       lambda: self.site.latest_values("botw", 0) is not None, 30)

        with step("Ctrl+F: the find bar's entry is shown and has the focus"):
            _xdotool("key", "ctrl+f")
            entry = wait_until('the entry "Find in page"', self.find_entry, 10)
            wait_until("the entry to have the focus",
                       lambda: entry.getState().contains(pyatspi.STATE_FOCUSED), 10)

        with step("the count of matches is heard with the entry as it is typed"):
            _xdotool("type", "--delay", "30", "your site")
            self.wait_heard(entry, "1 match", 'the entry to describe "1 match"')
            _xdotool("type", "--delay", "30", "qqz")
            self.wait_heard(entry, "Not found", 'the entry to describe "Not found"')

        with step("Escape closes the bar"):
            _xdotool("key", "Escape")
            wait_until("the entry to be gone", lambda: self.find_entry() is None, 10)


def main():
    if shutil.which("xdotool") is None:
        print("FAIL: xdotool is not installed (scripts/install-deps.sh installs it)")
        return 1
    if os.environ.get("DISPLAY") and not hold_x_display():
        print(f"FAIL: the X display {os.environ.get('DISPLAY')!r} cannot be used")
        return 1
    return walk_road(FindHeard, __doc__.splitlines()[0])


if __name__ == "__main__":
    sys.exit(main())
