#!/usr/bin/env python3
"""What a screen reader hears of the note after a fill.

Starts the built program with three added links to pages of the test's own
server on 127.0.0.1: a form with required boxes, and an address that
redirects to a form on "localhost", another site than the directory's. The
entries are opened with a pointer click, as a user does. Read over AT-SPI, as
a screen reader reads it: the note is a status whose name is its text, which
changes with each fill: before a profile is chosen it says where one is
chosen; with "Beta" chosen, how many boxes a directory's form had filled;
that the password was left out on another site; and how many required boxes
are still empty.

Needs a display and a session bus (run it under
`xvfb-run -a dbus-run-session --`), xdotool and python3-pyatspi.
"""

import os
import shutil
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from atspi_driver import find_all, press, wait_heard  # noqa: E402
from road_test import (  # noqa: E402
    BUILT_IN_LABELS,
    Road,
    Steps,
    expect,
    hold_x_display,
    walk_road,
)

REQUIRED = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Required</title></head>
<body><form><input name="title"><input name="phone" required>
<select name="country" required><option value="">Choose</option><option>FR</option></select>
</form></body></html>"""
LOGIN = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Login</title></head>
<body><form><input name="title"><input type="password" name="password"></form></body></html>"""


class Pages:
    """The test's own pages, served from a thread."""

    def __init__(self):
        pages = self

        class Handler(BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                if self.path == "/away":
                    self.send_response(302)
                    self.send_header("Location", pages.address("/login", "localhost"))
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                body = {"/required": REQUIRED, "/login": LOGIN}.get(self.path)
                if body is None:
                    self.send_error(404)
                    return
                data = body.encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Cache-Control", "no-store")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

        self.server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def address(self, path, host="127.0.0.1"):
        return f"http://{host}:{self.server.server_address[1]}{path}"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class FillNoteHeard(Road):
    def __init__(self, program_dir, encoder, keep):
        super().__init__(program_dir, encoder, keep)
        self.pages = Pages()
        self.required = self.pages.address("/required")
        self.away = self.pages.address("/away")
        links = [self.first_link, self.required, self.away]
        text = "".join(f"{link}\r\n" for link in links)
        (self.folder / "addedlinks.txt").write_bytes(text.encode())

    def stop(self):
        try:
            super().stop()
        finally:
            self.pages.close()

    def note(self):
        notes = find_all(self.main_window, "status bar")
        return notes[0] if len(notes) == 1 else None

    def wait_heard(self, expected, what):
        """Waits until the note is shown and its name is `expected`."""

        def name():
            note = self.note()
            return note.name if note is not None else None

        wait_heard(what, name, expected, "the note", 30)

    def walk(self):
        step = Steps()

        with step("start-up: no note over the help page"):
            self.start()
            self.wait_directories(BUILT_IN_LABELS + [self.first_link, self.required, self.away],
                                  "the labels and the added links")
            expect(self.note() is None, "a note is shown over the help page")

        with step("a form filled before a profile is chosen: where one is chosen"):
            self.open_directory(self.required)
            self.wait_heard("No profile chosen: Information → Select...",
                            "the note to say that no profile is chosen")

        with step('"Beta" chosen with "OK"'):
            dialog, profiles = self.open_profile_list()
            self.select_profile(profiles, "Beta")
            press(self.button(dialog, "OK"))
            self.app.wait_closed(dialog)

        with step("a directory's form: the boxes filled from Beta"):
            # Every box of the form held "before"; the list changes too.
            self.open_directory("jasminedirectory")
            self.wait_heard("Filled 9 boxes from “Beta”", "the note to count the boxes filled")

        with step("a form on another site: the password was left out"):
            self.open_directory(self.away)
            self.wait_heard("Filled 1 box from “Beta”; password not given: another site",
                            "the note to say that the password was left out")

        with step("a form with required boxes left empty"):
            self.open_directory(self.required)
            self.wait_heard("Filled 1 box from “Beta”; 2 required boxes are empty",
                            "the note to count the required boxes left empty")


def main():
    if shutil.which("xdotool") is None:
        print("FAIL: xdotool is not installed (scripts/install-deps.sh installs it)")
        return 1
    if os.environ.get("DISPLAY") and not hold_x_display():
        print(f"FAIL: the X display {os.environ.get('DISPLAY')!r} cannot be used")
        return 1
    return walk_road(FillNoteHeard, __doc__.splitlines()[0])


if __name__ == "__main__":
    sys.exit(main())
