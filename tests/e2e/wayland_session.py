#!/usr/bin/env python3
"""Runs one command inside a headless Wayland session of its own.

    wayland_session.py [--show-logs] -- COMMAND [ARG...]

What xvfb-run and dbus-run-session do for X11, for Wayland: a private
XDG_RUNTIME_DIR, a session bus (dbus-daemon) of its own and a headless weston
compositor (`weston --backend=headless-backend.so`) listening in it. The
command gets WAYLAND_DISPLAY and DBUS_SESSION_BUS_ADDRESS for them and no
DISPLAY, so nothing it starts can reach an X server or the caller's
accessibility bus. Exits with the command's status; the bus's and weston's
logs are printed when it fails (always with --show-logs).

Whatever happens, nothing is left running: the session's processes die with
this one (PR_SET_PDEATHSIG), this process adopts whatever they leave behind
(PR_SET_CHILD_SUBREAPER) and ends it, and the runtime folder is removed.
"""

import ctypes
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
from pathlib import Path

START_TIMEOUT = 30.0
STOP_TIMEOUT = 10.0
SOCKET_NAME = "wayland-quillorn"

_PR_SET_PDEATHSIG = 1
_PR_SET_CHILD_SUBREAPER = 36
_libc = ctypes.CDLL(None, use_errno=True)


class SessionFailed(Exception):
    pass


def _die_with_parent():
    """Runs in each child before exec: SIGKILL it when this process ends."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def _log(message):
    print(f"wayland-session: {message}", file=sys.stderr, flush=True)


def _children():
    """The ids of this process's children (adopted ones too) that have not
    ended."""
    me = os.getpid()
    found = set()
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            # The fields after the command name, which may hold spaces and
            # parentheses itself: state, then the parent's id.
            state, parent = (entry / "stat").read_text().rpartition(")")[2].split()[:2]
        except (OSError, ValueError):
            continue  # ended meanwhile
        if int(parent) == me and state != "Z":
            found.add(int(entry.name))
    return found


def _reap():
    """Collects every child that has ended, so that none stays a zombie."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def _wait_gone(pids, timeout):
    deadline = time.monotonic() + timeout
    while True:
        _reap()
        alive = pids & _children()
        if not alive or time.monotonic() >= deadline:
            return alive
        time.sleep(0.05)


def _end_all_children():
    """Ends every process this one still has, adopted ones included: first
    politely, then by force."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for _ in range(20):  # ending one may orphan others onto this process
            pids = _children()
            if not pids:
                return
            for pid in pids:
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            if not _wait_gone(pids, STOP_TIMEOUT if sig == signal.SIGTERM else 5.0):
                continue
            break


def _wait_until(what, probe, process, log_file):
    deadline = time.monotonic() + START_TIMEOUT
    while not probe():
        if process.poll() is not None:
            raise SessionFailed(f"{what}: it ended with status {process.returncode}"
                                + _tail(log_file))
        if time.monotonic() >= deadline:
            raise SessionFailed(f"{what}: not ready after {START_TIMEOUT:.0f} s" + _tail(log_file))
        time.sleep(0.05)


def _tail(path):
    if path is None or not path.exists():
        return ""
    return "\n" + path.read_bytes()[-3000:].decode("utf-8", "replace")


class Session:
    def __init__(self):
        self.runtime = Path(tempfile.mkdtemp(prefix="quillorn-wayland-"))
        os.chmod(self.runtime, 0o700)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                 "AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS")}
        self.env["XDG_RUNTIME_DIR"] = str(self.runtime)
        self.env["XDG_SESSION_TYPE"] = "wayland"
        self.bus = None
        self.weston = None
        self.bus_log = self.runtime / "bus.log"
        self.weston_log = self.runtime / "weston.log"

    def start_bus(self):
        read_end, write_end = os.pipe()
        with open(self.bus_log, "wb") as log:
            # The services the bus starts (the accessibility bus and its
            # registry) write to the same log.
            self.bus = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                 f"--print-address={write_end}"],
                env=self.env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                pass_fds=(write_end,), preexec_fn=_die_with_parent)
        os.close(write_end)
        address = b""
        deadline = time.monotonic() + START_TIMEOUT
        try:
            while not address.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    raise SessionFailed("the session bus gave no address in time")
                chunk = os.read(read_end, 4096)
                if not chunk:
                    raise SessionFailed(f"the session bus ended (status {self.bus.wait()})"
                                        + _tail(self.bus_log))
                address += chunk
        finally:
            os.close(read_end)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address.decode().strip()

    def start_compositor(self):
        # No renderer (the headless default): clients draw into shared
        # memory as usual and nothing is composed. No idle time, so the
        # shell never locks the screen during a long run.
        self.weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", f"--socket={SOCKET_NAME}",
             "--width=1280", "--height=1024", "--no-config", "--idle-time=0",
             f"--log={self.weston_log}"],
            env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        path = str(self.runtime / SOCKET_NAME)

        def accepting():
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
                try:
                    probe.connect(path)
                    return True
                except OSError:
                    return False

        _wait_until("weston", accepting, self.weston, self.weston_log)
        self.env["WAYLAND_DISPLAY"] = SOCKET_NAME

    def run(self, command):
        child = subprocess.Popen(command, env=self.env, preexec_fn=_die_with_parent)
        try:
            return child.wait()
        except BaseException:
            child.terminate()
            try:
                child.wait(timeout=STOP_TIMEOUT)
            except subprocess.TimeoutExpired:
                child.kill()
            raise

    def close(self, show_logs):
        _end_all_children()
        if show_logs:
            for what, path in (("the session bus", self.bus_log), ("weston", self.weston_log)):
                if path.exists():
                    _log(f"{what}'s log:" + _tail(path))
        shutil.rmtree(self.runtime, ignore_errors=True)


def _stop_on_signal(number, _frame):
    raise KeyboardInterrupt(f"signal {number}")


def main(argv):
    show_logs = False
    if argv[:1] == ["--show-logs"]:
        show_logs = True
        argv = argv[1:]
    if argv[:1] != ["--"] or len(argv) < 2:
        print("usage: " + __doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    for tool in ("weston", "dbus-daemon"):
        if shutil.which(tool) is None:
            _log(f"{tool} is not installed (scripts/install-deps.sh installs it)")
            return 1

    _libc.prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    signal.signal(signal.SIGTERM, _stop_on_signal)
    signal.signal(signal.SIGHUP, _stop_on_signal)
    session = Session()
    status = 1
    try:
        session.start_bus()
        session.start_compositor()
        status = session.run(argv[1:])
        if status < 0:  # ended by a signal, as a shell reports it
            status = 128 - status
    except SessionFailed as failure:
        _log(str(failure))
    except KeyboardInterrupt as stop:
        _log(f"stopped by {stop or 'an interrupt'}")
    finally:
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        session.close(show_logs or status != 0)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
