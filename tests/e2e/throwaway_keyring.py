"""A throwaway GNOME Keyring on the session bus the program under test uses.

The program keeps profile passwords in the desktop's Secret Service. A road
must never reach the user's keyring, nor let the bus start one from the
system's service file (that one would be locked, or would keep its keyring
in the user's home): before the program starts, the road starts
`gnome-keyring-daemon --foreground --unlock --components=secrets` on the bus
in DBUS_SESSION_BUS_ADDRESS, with data and runtime folders of its own, and
waits until that daemon owns org.freedesktop.secrets. --unlock reads the
login keyring's password from standard input up to its end, and makes the
keyring with it, unlocked and the default one, since there is none yet: so
no prompt is ever needed.

What the keyring holds is read from outside, with secret-tool on the same
bus, as a user would read it.
"""

import ctypes
import os
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

SECRETS = "org.freedesktop.secrets"
START_TIMEOUT = 20.0
STOP_TIMEOUT = 5.0
TOOL_TIMEOUT = 20.0

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


class KeyringFailed(Exception):
    pass


def _die_with_parent():
    """Runs in the daemon before exec: it is killed when the road is, so that
    it never outlives the road on a bus that other tests go on using."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def _ask_bus(method, *arguments):
    """The reply's lines of a call to the bus itself, which starts nothing;
    None when the call fails (for a name without an owner, say)."""
    done = subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
         "/org/freedesktop/DBus", f"org.freedesktop.DBus.{method}", *arguments],
        capture_output=True, text=True, timeout=TOOL_TIMEOUT)
    if done.returncode != 0:
        return None
    return [line.strip() for line in done.stdout.splitlines()[1:]]


def secrets_owner():
    """The process id of the connection that owns org.freedesktop.secrets on
    the session bus, or None when nobody owns it."""
    reply = _ask_bus("NameHasOwner", f"string:{SECRETS}")
    if reply != ["boolean true"]:
        return None
    reply = _ask_bus("GetConnectionUnixProcessID", f"string:{SECRETS}")
    if not reply or not reply[0].startswith("uint32 "):
        return None  # the owner left meanwhile
    return int(reply[0].split()[1])


def _command_of(pid):
    try:
        return Path(f"/proc/{pid}/cmdline").read_bytes().replace(b"\0", b" ").decode().strip()
    except OSError:
        return "?"


class ThrowawayKeyring:
    """A GNOME Keyring of the caller's own, started by start() and ended by
    stop() (which may be called any number of times, also after a failed
    start)."""

    def __init__(self):
        self.folder = None
        self.daemon = None
        self.log_path = None

    def start(self):
        for tool in ("gnome-keyring-daemon", "secret-tool", "dbus-send"):
            if shutil.which(tool) is None:
                raise KeyringFailed(f"{tool} is not installed "
                                    "(scripts/install-deps.sh installs it)")
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            raise KeyringFailed("no session bus (DBUS_SESSION_BUS_ADDRESS is not set)")
        owner = secrets_owner()
        if owner is not None:
            raise KeyringFailed(f"{SECRETS} is already owned on this bus, by process {owner} "
                                f"({_command_of(owner)}): a keyring of the road's own cannot "
                                "take it")
        self.folder = Path(tempfile.mkdtemp(prefix="quillorn-keyring-"))
        data = self.folder / "data"
        runtime = self.folder / "runtime"
        data.mkdir()
        runtime.mkdir(mode=0o700)
        env = {k: v for k, v in os.environ.items() if k != "GNOME_KEYRING_CONTROL"}
        env["XDG_DATA_HOME"] = str(data)
        env["XDG_RUNTIME_DIR"] = str(runtime)
        self.log_path = self.folder / "keyring.log"
        with open(self.log_path, "wb") as log:
            self.daemon = subprocess.Popen(
                ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=log,
                preexec_fn=_die_with_parent)
        # The login keyring's throwaway password, up to the end of input.
        self.daemon.stdin.write(b"throwaway")
        self.daemon.stdin.close()

        deadline = time.monotonic() + START_TIMEOUT
        while True:
            owner = secrets_owner()
            if owner == self.daemon.pid:
                return
            if self.daemon.poll() is not None:
                raise KeyringFailed(f"gnome-keyring-daemon ended with status "
                                    f"{self.daemon.returncode} before it took {SECRETS}"
                                    + self.log_tail())
            if owner is not None:
                raise KeyringFailed(f"{SECRETS} was taken by process {owner} "
                                    f"({_command_of(owner)}), not by the road's keyring"
                                    + self.log_tail())
            if time.monotonic() >= deadline:
                raise KeyringFailed(f"gnome-keyring-daemon did not take {SECRETS} within "
                                    f"{START_TIMEOUT:.0f} s" + self.log_tail())
            time.sleep(0.05)

    def stop(self):
        """Ends the daemon, waits until the bus has let its name go, and
        removes its folders."""
        if self.daemon is not None:
            if self.daemon.poll() is None:
                self.daemon.terminate()
                try:
                    self.daemon.wait(timeout=STOP_TIMEOUT)
                except subprocess.TimeoutExpired:
                    self.daemon.kill()
                    self.daemon.wait(timeout=STOP_TIMEOUT)
            pid = self.daemon.pid
            self.daemon = None
            # The bus lets the name go once it sees the connection close.
            deadline = time.monotonic() + STOP_TIMEOUT
            while secrets_owner() == pid and time.monotonic() < deadline:
                time.sleep(0.05)
        if self.folder is not None:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None

    def log_tail(self):
        """The end of what the daemon wrote on its error output."""
        if self.log_path is None or not self.log_path.exists():
            return ""
        text = self.log_path.read_bytes()[-3000:].decode("utf-8", "replace").strip()
        return f"; gnome-keyring-daemon wrote: {text}" if text else ""

    # -- from outside, with secret-tool -----------------------------------------

    def _secret_tool(self, *arguments):
        # Asked while the road's daemon is gone, the bus would start the
        # system's keyring for secret-tool.
        if self.daemon is None or self.daemon.poll() is not None:
            raise KeyringFailed("the road's keyring does not run" + self.log_tail())
        done = subprocess.run(["secret-tool", *arguments], stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=TOOL_TIMEOUT)
        # Nothing found is a failure without a word; an error says why.
        if done.returncode != 0 and done.stderr.strip():
            raise KeyringFailed(f"secret-tool {arguments[0]} failed: "
                                + done.stderr.decode("utf-8", "replace").strip())
        return done

    def lookup(self, **attributes):
        """The secret (as bytes) of the item with these attributes, or None
        when the keyring holds none."""
        done = self._secret_tool("lookup", *_pairs(attributes))
        return done.stdout if done.returncode == 0 else None

    def items(self, **attributes):
        """Every item with these attributes, each a dict of what
        `secret-tool search` shows of it ("label", "secret" up to its first
        line break, ...)."""
        done = self._secret_tool("search", "--all", *_pairs(attributes))
        if done.returncode != 0:
            raise KeyringFailed(f"secret-tool search failed with status {done.returncode}")
        # An item is a line "[path]" and then lines "key = value" (its
        # attributes go to the error output, which does not tell the items
        # apart).
        found = []
        for line in done.stdout.decode("utf-8", "replace").splitlines():
            if line.startswith("["):
                found.append({})
            elif found and " = " in line:
                key, _, value = line.partition(" = ")
                found[-1][key] = value
        return found


def _pairs(attributes):
    return [word for pair in attributes.items() for word in pair]
