#!/usr/bin/env python3
"""One running copy per program folder, shown with real processes.

Starts the built program on a program folder, then a copy of it on another
folder, which runs on its own and takes the focus. A second start on the
first folder must end promptly, with status 0, after bringing the first
copy's window to the front: that window is the active one again, read over
AT-SPI, and both copies still run. A copy killed as a crash kills it keeps
no later start out of its folder.

Needs an X display and a session bus (run it under
`xvfb-run -a dbus-run-session --`), gnome-keyring and python3-pyatspi: the
copies run against the road's throwaway keyring.
"""

import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

import pyatspi

sys.path.insert(0, str(Path(__file__).resolve().parent))

from atspi_driver import App, StepFailed, wait_until, watch_process  # noqa: E402
from road_test import MAIN_TITLE, Road, Steps, expect, hold_x_display, walk_road  # noqa: E402
from window_actions import WindowActions  # noqa: E402

APPLICATION_PATH = "/org/quillorn/Quillorn"
# A second start waits at most 10 s for the running copy to answer.
PROMPT_END = 15.0


def active(window):
    return window.getState().contains(pyatspi.STATE_ACTIVE)


class Copy:
    """One running copy of the program: its process, its accessible
    application and its main window."""

    def __init__(self, road, folder, name):
        self.name = name
        self.process = road.launch(folder, name)
        watch_process(self.process)
        self.app = App(self.process.pid, timeout=30)
        self.window = self.app.wait_window(MAIN_TITLE, "frame", timeout=30)
        watch_process(None)

    def expect_running(self):
        expect(self.process.poll() is None,
               f"the copy {self.name} ended with status {self.process.returncode}")


class OneCopy(Road):
    def __init__(self, program_dir, encoder, keep):
        super().__init__(program_dir, encoder, keep)
        self.other = self.work / "other"
        shutil.copytree(self.folder, self.other, symlinks=True)
        self.copies = []

    def launch(self, folder, name):
        """Starts the program of `folder`, as Road.start does, with its output
        in a log of its own."""
        if self.keyring.daemon is None:
            self.keyring.start()
        env = dict(os.environ, GDK_BACKEND=self.backend)
        env.setdefault("GSK_RENDERER", "cairo")
        env.pop("NO_AT_BRIDGE", None)
        env.pop("GTK_A11Y", None)
        with open(self.work / f"{name}.log", "wb") as out:
            process = subprocess.Popen(
                [str(folder / "quillorn")], cwd=self.work, env=env, stdin=subprocess.DEVNULL,
                stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        self.copies.append(process)
        return process

    def stop(self):
        for process in self.copies:
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    pass
            try:  # the web processes share the program's process group
                os.killpg(process.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass
            process.wait()
        super().stop()

    def report_failure(self):
        for log in sorted(self.work.glob("*.log")):
            tail = log.read_bytes()[-2000:].decode("utf-8", "replace")
            print(f"--- {log.name}:\n{tail}", flush=True)
        keyring_log = self.keyring.log_tail()
        if keyring_log:
            print("the road's keyring" + keyring_log, flush=True)

    def walk(self):
        step = Steps()

        with step("a copy on the first folder starts and shows its window"):
            first = Copy(self, self.folder, "first")
            wait_until("the first copy's window to be active", lambda: active(first.window), 10)

        with step("a copy on another folder runs on its own and takes the focus"):
            other = Copy(self, self.other, "other")
            wait_until("the other copy's window to be active", lambda: active(other.window), 10)
            wait_until("the first copy's window to be inactive",
                       lambda: not active(first.window), 10)
            first.expect_running()

        with step("a second start on the first folder presents the first copy's window and "
                  "ends"):
            began = time.monotonic()
            second = self.launch(self.folder, "second")
            try:
                status = second.wait(timeout=PROMPT_END)
            except subprocess.TimeoutExpired:
                raise StepFailed(f"the second start still runs {PROMPT_END:.0f} s later") from None
            expect(status == 0, f"the second start ended with status {status}")
            print(f"    the second start ended after {time.monotonic() - began:.2f} s", flush=True)
            wait_until("the first copy's window to be active again",
                       lambda: active(first.window), 10)
            first.expect_running()
            other.expect_running()
            # The application keeps its window's actions where they were.
            WindowActions(first.process.pid, APPLICATION_PATH)

        with step("after the first copy is killed, a new start on its folder runs"):
            os.killpg(first.process.pid, signal.SIGKILL)
            first.process.wait()
            again = Copy(self, self.folder, "again")
            time.sleep(1)
            again.expect_running()
            other.expect_running()


def main():
    if not hold_x_display():
        print(f"FAIL: the X display {os.environ.get('DISPLAY')!r} cannot be used; "
              "run under xvfb-run -a dbus-run-session --")
        return 1
    return walk_road(OneCopy, __doc__.splitlines()[0])


if __name__ == "__main__":
    sys.exit(main())
