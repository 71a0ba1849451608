"""Drives a running GTK program from outside, through its accessibility tree.

Widgets are found the way a screen-reader user finds them: by role and
caption. Buttons and menu entries are pressed through their "click" action,
text boxes are filled through the editable-text interface, and list entries
are chosen through the list's selection interface. Only what the tree offers
no action for (the menu bar's titles, a mouse click on a list entry) goes
through the X server as real pointer input, with xdotool.
"""

import subprocess
import time

import pyatspi


class StepFailed(Exception):
    pass


# The program under test: a wait ends at once when it has died.
_watched = None


def watch_process(process):
    global _watched
    _watched = process


def wait_until(what, probe, timeout=20.0, interval=0.05):
    """Polls probe() until it returns something true and returns that; fails
    with `what` when the deadline passes first, or the watched program ends."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            result = probe()
            if result:
                return result
        except StepFailed:
            raise
        except Exception as error:  # a widget vanished while it was read
            last_error = error
        if _watched is not None and _watched.poll() is not None:
            raise StepFailed(
                f"the program ended (status {_watched.returncode}) while waiting for {what}"
            )
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise StepFailed(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(interval)


def _children(acc):
    for i in range(acc.childCount):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            yield child


def _has_state(acc, state):
    return acc.getState().contains(state)


def find_all(root, role=None, name=None, visible_only=True):
    """Every descendant of root with the role name and caption given."""
    found = []
    stack = [root]
    while stack:
        acc = stack.pop()
        for child in _children(acc):
            try:
                if visible_only and not _has_state(child, pyatspi.STATE_VISIBLE):
                    continue
                if (role is None or child.getRoleName() == role) and (
                    name is None or child.name == name
                ):
                    found.append(child)
                stack.append(child)
            except Exception:
                continue
    return found


def find_one(root, role, name):
    matches = find_all(root, role, name)
    return matches[0] if len(matches) == 1 else None


def press(acc, action="click"):
    iface = acc.queryAction()
    names = [iface.getName(i) for i in range(iface.nActions)]
    if action not in names:
        raise StepFailed(f'"{acc.name}" ({acc.getRoleName()}) offers no "{action}" action: {names}')
    if not iface.doAction(names.index(action)):
        raise StepFailed(f'the "{action}" action of "{acc.name}" was refused')


def text_of(acc):
    text = acc.queryText()
    return text.getText(0, text.characterCount)


def set_text(acc, value):
    """Replaces a text box's whole text and checks that it took it."""
    if not acc.queryEditableText().setTextContents(value):
        raise StepFailed(f'the text box "{acc.name}" refused new text')
    wait_until(f'the text box "{acc.name}" to show {value!r}', lambda: text_of(acc) == value, 5)


def entry_texts(list_acc):
    """The captions of a list's entries, in list order (each entry is a row
    holding one label)."""
    texts = []
    for row in _children(list_acc):
        labels = [c for c in _children(row) if c.getRoleName() == "label"]
        texts.append(labels[0].name if labels else row.name)
    return texts


def selected_entry(list_acc):
    for index, row in enumerate(_children(list_acc)):
        if _has_state(row, pyatspi.STATE_SELECTED):
            return index
    return -1


def select_entry(list_acc, index):
    if not list_acc.querySelection().selectChild(index):
        raise StepFailed(f'the list "{list_acc.name}" refused to select entry {index}')


class App:
    """The accessible application of one process, found by its id."""

    def __init__(self, pid, timeout=30.0):
        self.pid = pid
        self.root = wait_until(
            f"process {pid} to appear on the accessibility bus", self._find, timeout
        )

    def _find(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in _children(desktop):
            try:
                if app.get_process_id() == self.pid and app.childCount > 0:
                    return app
            except Exception:
                continue
        return None

    def windows(self):
        result = []
        for window in _children(self.root):
            try:
                if _has_state(window, pyatspi.STATE_VISIBLE):
                    result.append(window)
            except Exception:
                continue
        return result

    def window(self, title, role=None):
        for window in self.windows():
            if window.name == title and (role is None or window.getRoleName() == role):
                return window
        return None

    def wait_window(self, title, role=None, timeout=20.0):
        """Waits for a window to open and returns it. The application's
        windows are listed only while none of them is closing: GTK 4.8
        crashes when a window hides between a client's reading of the number
        of windows and its asking for the last of them."""
        return wait_until(f'the window "{title}" to open', lambda: self.window(title, role), timeout)

    @staticmethod
    def wait_closed(window, timeout=20.0):
        """Waits until a window that was open has closed, watching the window
        itself rather than the list of windows."""
        title = window.name

        def closed():
            try:
                return not _has_state(window, pyatspi.STATE_VISIBLE)
            except Exception:  # the window is gone from the tree
                return True

        wait_until(f'the window "{title}" to close', closed, timeout)

    def describe_windows(self):
        try:
            return ", ".join(f'{w.getRoleName()} "{w.name}"' for w in self.windows()) or "none"
        except Exception as error:
            return f"unreadable ({error})"


def _xdotool(*args):
    return subprocess.run(
        ["xdotool", *args], capture_output=True, text=True, timeout=10, check=True
    ).stdout


def _geometry(window_id):
    shape = _xdotool("getwindowgeometry", "--shell", str(window_id))
    fields = dict(line.split("=", 1) for line in shape.split() if "=" in line)
    return (int(fields.get("X", "0")), int(fields.get("Y", "0")),
            int(fields.get("WIDTH", "0")), int(fields.get("HEIGHT", "0")))


def _x_window(title):
    """The id and screen position of the visible X window with this title."""
    for window_id in _xdotool("search", "--onlyvisible", "--name", f"^{title}$").split():
        left, top, width, height = _geometry(window_id)
        if width > 1 and height > 1:
            return int(window_id), left, top
    raise StepFailed(f'no visible X window titled "{title}"')


def wait_heard(what, read, expected, speaker, timeout=20.0):
    """Waits until read() gives `expected`, as a screen reader hears a text
    that changes; fails with `what` and each text `speaker` said on the way."""
    heard = []

    def says():
        text = read()
        if not heard or heard[-1] != text:
            heard.append(text)
        return text == expected

    try:
        wait_until(what, says, timeout)
    except StepFailed as failure:
        raise StepFailed(f"{failure}; {speaker} said, in turn: {heard}") from None


def _windows_over(x, y, except_id):
    """The visible top-level X windows other than `except_id` that cover the
    point (the program's windows all lie on the screen without a window
    manager, so a dialog that has just closed may still hide the point for a
    moment, seconds on a busy machine)."""
    root = set(_xdotool("search", "--maxdepth", "0", "--name", "").split())
    covering = []
    for window_id in _xdotool("search", "--maxdepth", "1", "--onlyvisible", "--name", "").split():
        if window_id in root or int(window_id) == except_id:
            continue
        left, top, width, height = _geometry(window_id)
        if width > 1 and height > 1 and left <= x < left + width and top <= y < top + height:
            covering.append(window_id)
    return covering


def click_with_mouse(acc, window_title, at=None):
    """A real left click on a widget of the named window, once no other window
    covers that point: at the middle of the widget, or at the point `at`
    (x, y) of the widget's own area."""
    box = acc.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    if box.width <= 0 or box.height <= 0:
        raise StepFailed(f'"{acc.name}" has no area on screen to click')
    dx, dy = at if at is not None else (box.width // 2, box.height // 2)
    if not (0 <= dx < box.width and 0 <= dy < box.height):
        raise StepFailed(f'the point {at} lies outside "{acc.name}"')
    window_id, left, top = _x_window(window_title)
    x = left + box.x + int(dx)
    y = top + box.y + int(dy)
    wait_until(f'no other window to cover "{acc.name}" in the window "{window_title}"',
               lambda: not _windows_over(x, y, window_id), 15)
    _xdotool("mousemove", str(x), str(y), "click", "1")


def choose_menu_entry(main_window, menu, entry):
    """Opens a menu of the main window's menu bar by a click on its title and
    presses one of its entries."""
    title = wait_until(
        f'the menu "{menu}" in the menu bar', lambda: find_one(main_window, "menu item", menu), 5
    )
    click_with_mouse(title, main_window.name)
    item = wait_until(
        f'the entry "{entry}" of the open menu "{menu}"',
        lambda: find_one(title, "menu item", entry),
        10,
    )
    press(item)
