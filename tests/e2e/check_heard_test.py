#!/usr/bin/env python3
"""What a screen reader hears of "Check Directories".

Starts the built program on a folder whose list holds the ten built-in
directories and one added link, whose forms are served on 127.0.0.1, and two
links to a server that takes each connection and answers only when the test
says so. From one AT-SPI client that stays connected, the way a screen
reader reads it: the progress bar "Directories checked" tells the count as
it changes ("11 of 13 checked", then "12 of 13 checked" when the server
answers one), and when the check is stopped, that it was stopped, with the
counts the dialog shows. A second check, with that server answering "404"
at once, ends by itself, and the bar tells that it has ended.

Needs a display and a session bus (run it under
`xvfb-run -a dbus-run-session --`) and python3-pyatspi. The check is opened
through the window action that "File", "Check Directories..." names, so no
pointer is needed.
"""

import os
import socket
import sys
import threading
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from atspi_driver import StepFailed, find_all, find_one, press, wait_until  # noqa: E402
from road_test import (  # noqa: E402
    BUILT_IN_LABELS,
    Road,
    Steps,
    expect,
    hold_x_display,
    log,
    walk_road,
)
from window_actions import WindowActions  # noqa: E402

APPLICATION_PATH = "/org/quillorn/Quillorn"
TOTAL = len(BUILT_IN_LABELS) + 3
NOT_FOUND = b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"


class HeldServer:
    """A server on 127.0.0.1 that takes each connection and holds it until
    told to answer "404 Not Found", or answers at once once `answering`."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        self.answering = False
        self.held = []
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            if self.answering:
                self._answer(connection)
            else:
                self.held.append(connection)

    @staticmethod
    def _answer(connection):
        try:
            connection.recv(65536)
            connection.sendall(NOT_FOUND)
        except OSError:
            pass
        connection.close()

    def held_count(self):
        return len(self.held)

    def answer_one(self):
        self._answer(self.held.pop(0))

    def close(self):
        self.listener.close()
        for connection in self.held:
            connection.close()


class CheckHeard(Road):
    def __init__(self, program_dir, encoder, keep):
        super().__init__(program_dir, encoder, keep)
        self.held = HeldServer()
        held = [f"http://127.0.0.1:{self.held.port}/{path}" for path in ("one", "two")]
        links = "".join(f"{link}\r\n" for link in [self.first_link] + held)
        (self.folder / "addedlinks.txt").write_bytes(links.encode())

    def start(self):
        super().start()
        self.actions = WindowActions(self.process.pid, APPLICATION_PATH)

    def stop(self):
        try:
            super().stop()
        finally:
            self.held.close()

    def open_check(self):
        self.actions.activate("check-directories")
        dialog = self.app.wait_window("Check Directories")
        bar = wait_until('the progress bar "Directories checked"',
                         lambda: find_one(dialog, "progress bar", "Directories checked"), 10)
        return dialog, bar

    @staticmethod
    def wait_heard(bar, expected, what, heard):
        """Waits until the bar's description is `expected`, keeping each
        description read on the way in `heard`."""
        def says():
            description = bar.description
            if not heard or heard[-1] != description:
                heard.append(description)
            return description == expected

        try:
            wait_until(what, says, 30)
        except StepFailed as failure:
            raise StepFailed(f"{failure}; the bar said, in turn: {heard}") from None

    def close_dialog(self, dialog):
        press(wait_until('a button "Close"',
                         lambda: find_all(dialog, "push button", "Close")[:1], 10)[0])
        self.app.wait_closed(dialog)

    def walk(self):
        step = Steps()

        with step("start-up"):
            self.start()

        with step("the progress bar tells the count as it changes: all but the two held "
                  "addresses, then one more when the server answers it"):
            dialog, bar = self.open_check()
            heard = []
            self.wait_heard(bar, f"{TOTAL - 2} of {TOTAL} checked",
                            "the bar to tell that all but two are checked", heard)
            wait_until("the server to hold both requests", lambda: self.held.held_count() == 2, 10)
            self.held.answer_one()
            self.wait_heard(bar, f"{TOTAL - 1} of {TOTAL} checked",
                            "the bar to tell of the address answered", heard)
            counts = [h for h in heard if h.endswith(f" of {TOTAL} checked")]
            expect(counts == heard, f"the bar said something else than a count: {heard}")

        with step('"Stop": the bar tells that the check was stopped, with the counts'):
            press(self.button(dialog, "Stop"))
            self.wait_heard(bar, f"The check was stopped: {TOTAL - 1} of {TOTAL} checked; "
                            f"{TOTAL - 2} answer, 1 error.",
                            "the bar to tell that the check was stopped", heard)
            log(f"    the bar said, in turn: {heard}")
            self.close_dialog(dialog)

        with step("a check that ends by itself: the bar tells that it has ended"):
            self.held.answering = True
            dialog, bar = self.open_check()
            heard = []
            self.wait_heard(bar, f"The check has ended: {TOTAL} of {TOTAL} checked; "
                            f"{TOTAL - 2} answer, 2 error.",
                            "the bar to tell that the check has ended", heard)
            log(f"    the bar said, in turn: {heard}")
            self.close_dialog(dialog)


def main():
    if os.environ.get("DISPLAY") and not hold_x_display():
        print(f"FAIL: the X display {os.environ.get('DISPLAY')!r} cannot be used")
        return 1
    return walk_road(CheckHeard, __doc__.splitlines()[0])


if __name__ == "__main__":
    sys.exit(main())
