#!/usr/bin/env python3
"""What a screen reader hears of the windows' roles and the lists' rows.

Starts the built program on a folder whose list holds the ten built-in
directories and three added links (one to a port where nothing listens),
with two profiles and a record of a submission, and reads over AT-SPI, from
one client that stays connected, what a screen reader gets: the menu bar's
name; the role "dialog" of "Add Links", "URLs", "Information", the About box,
"Check Directories" and the question that Delete asks on an added link; and
a name on every row of every list: the directory list's (its label), the
profile list's (the profile's title), the check's lines (the line's text)
and the "Submissions" table's (its directory, profile and date).

Needs a display and a session bus (run it under
`xvfb-run -a dbus-run-session --`), python3-pyatspi and xdotool. The menu
bar's entries are chosen through the window actions they name.
"""

import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from atspi_driver import (  # noqa: E402
    StepFailed,
    _x_window,
    _xdotool,
    click_with_mouse,
    entry_texts,
    find_all,
    find_one,
    press,
    selected_entry,
    wait_until,
)
from road_test import (  # noqa: E402
    BUILT_IN_LABELS,
    MAIN_TITLE,
    Road,
    Steps,
    closed_port,
    expect,
    hold_x_display,
    walk_road,
)
from window_actions import WindowActions  # noqa: E402

APPLICATION_PATH = "/org/quillorn/Quillorn"
DIALOG_ROLES = ("dialog", "alert", "file chooser")


def row_names(list_acc, role="list item"):
    """The name of each row of a list, and the text its labels show."""
    rows = []
    for row in find_all(list_acc, role):
        labels = [c.name for c in find_all(row, "label")]
        rows.append((row.name, labels))
    return rows


class RolesHeard(Road):
    def __init__(self, program_dir, encoder, keep):
        super().__init__(program_dir, encoder, keep)
        self.refused = f"http://127.0.0.1:{closed_port()}/refused"
        self.second_link = self.site.address("second-added-link")
        links = [self.first_link, self.refused, self.second_link]
        text = "".join(f"{link}\r\n" for link in links)
        (self.folder / "addedlinks.txt").write_bytes(text.encode())
        sent = f"2026-01-02\tAlpha\t{self.site.address('joeant')}\r\n"
        (self.folder / "submitted.txt").write_bytes(sent.encode())

    def start(self):
        super().start()
        self.actions = WindowActions(self.process.pid, APPLICATION_PATH)

    def choose_menu_entry(self, menu, entry):
        expect((menu, entry) == ("Information", "Select..."), f"no action for {menu}, {entry}")
        self.actions.activate("select-profile")

    def expect_dialog(self, title):
        window = self.app.wait_window(title)
        expect(window.getRoleName() == "dialog",
               f'"{title}" is heard as a {window.getRoleName()}, not a dialog')
        return window

    @staticmethod
    def expect_rows_named(list_acc, what, count=None):
        """Waits until the list has rows (`count` of them, if given), each
        named by the text of its label, and returns their names."""
        def named():
            rows = row_names(list_acc)
            if not rows or (count is not None and len(rows) != count):
                return None
            if not all(name and labels and name == labels[0] for name, labels in rows):
                return None
            return [name for name, _ in rows]
        try:
            return wait_until(f"every row of {what} to be named by its text", named, 20)
        except StepFailed as failure:
            raise StepFailed(f"{failure}; the rows read {row_names(list_acc)}") from None

    def walk(self):
        step = Steps()

        with step("start-up: the menu bar has a name, every row of the list its label"):
            self.start()
            bars = find_all(self.main_window, "menu bar")
            expect([b.name for b in bars] == ["Main menu"],
                   f"the menu bars are named {[b.name for b in bars]}")
            lst = self.directories()
            wait_until("the list", lambda: entry_texts(lst)[:10] == BUILT_IN_LABELS, 20)
            self.expect_rows_named(lst, 'the list "Directories"')

        with step('"Add Links" is a dialog'):
            press(self.button(self.main_window, "Add Links"))
            dialog = self.expect_dialog("Add Links")
            press(self.button(dialog, "Cancel"))
            self.app.wait_closed(dialog)

        with step('"URLs" and "Information" are dialogs; each profile row is named by its title'):
            dialog, profiles = self.open_profile_list()
            expect(dialog.getRoleName() == "dialog", f'"URLs" is a {dialog.getRoleName()}')
            rows = self.expect_rows_named(profiles, 'the list "Select An Item"', count=2)
            expect(sorted(rows) == ["Alpha", "Beta"], f"the profile rows are named {rows}")
            self.select_profile(profiles, "Alpha")
            press(self.button(dialog, "Edit..."))
            editor = self.expect_dialog("Information")
            press(self.button(editor, "Cancel"))
            self.app.wait_closed(editor)
            press(self.button(dialog, "OK"))
            self.app.wait_closed(dialog)

        with step("the About box is a dialog"):
            self.actions.activate("about")
            about = self.expect_dialog("About Quillorn")
            press(find_all(about, "push button")[0])
            self.app.wait_closed(about)

        with step('"Check Directories" is a dialog; each line of what did not answer well is '
                  "named by its text"):
            self.actions.activate("check-directories")
            dialog = self.expect_dialog("Check Directories")
            problems = wait_until('the list "Entries that did not answer well"', lambda: find_one(
                dialog, "list", "Entries that did not answer well"), 10)
            rows = self.expect_rows_named(problems, "the check's lines")
            expect(any(name.startswith(self.refused) for name in rows),
                   f"no line names {self.refused}: {rows}")
            press(wait_until('a button "Close"',
                             lambda: find_all(dialog, "push button", "Close")[:1], 60)[0])
            self.app.wait_closed(dialog)

        with step("Delete on an added link asks a question, heard as a dialog; Cancel keeps it"):
            lst = self.directories()
            index = entry_texts(lst).index(self.second_link)
            click_with_mouse(lst.getChildAtIndex(index), MAIN_TITLE)
            wait_until("the link to be current", lambda: selected_entry(lst) == index, 10)
            window_id = _x_window(MAIN_TITLE)[0]
            _xdotool("windowfocus", "--sync", str(window_id), "key", "Delete")
            question = wait_until("the question", lambda: next(
                (w for w in self.app.windows() if w.getRoleName() in DIALOG_ROLES), None), 10)
            expect(question.getRoleName() in ("dialog", "alert"),
                   f"the question is heard as a {question.getRoleName()}")
            texts = [c.name for c in find_all(question, "label")]
            expect(any(self.second_link in t for t in texts), f"the question reads {texts}")
            buttons = [b for b in find_all(question, "push button") if "Cancel" in b.name]
            expect(len(buttons) == 1, "the question's buttons read "
                   f"{[b.name for b in find_all(question, 'push button')]}")
            press(buttons[0])
            self.app.wait_closed(question)
            expect(self.second_link in entry_texts(lst), "Cancel removed the link")

        with step('each row of the "Submissions" table is named by its directory, profile '
                  "and date"):
            self.actions.activate("submissions")
            window = self.app.wait_window("Submissions")
            table = wait_until("the table",
                               lambda: find_one(window, "tree table", "Submissions"), 10)
            listing = wait_until("the table's rows", lambda: next(iter(find_all(table, "list")),
                                                                   None), 10)
            rows = wait_until("a row", lambda: [(r.name, [c.name for c in find_all(r, "label")])
                                                for r in find_all(listing, "table row")], 10)
            expect([name for name, _ in rows] == ["joeant, Alpha, sent on 2026-01-02"],
                   f"the rows are named {rows}")

def main():
    if os.environ.get("DISPLAY") and not hold_x_display():
        print(f"FAIL: the X display {os.environ.get('DISPLAY')!r} cannot be used")
        return 1
    return walk_road(RolesHeard, __doc__.splitlines()[0])


if __name__ == "__main__":
    sys.exit(main())
