#!/usr/bin/env python3
"""What a screen reader hears of the program in German, and in a language
without a catalogue.

Starts the built program under LANG=de_DE.UTF-8 on a folder whose list holds
the ten built-in directories and two added links (one to a port where nothing
listens), and reads over AT-SPI the German names: the menu bar and its menus,
the main window's buttons and progress bar, the "Add Links" dialog's title and
buttons, the About box's title, "Check Directories" with its progress bar's
description and the line of the link that did not answer, and the list row's
description (its tooltip) after the check. Then it starts the program again
under fr_FR.UTF-8, for which no catalogue ships, and reads the same names in
English, as the sources write them.

Needs a display and a session bus (run it under
`xvfb-run -a dbus-run-session --`), python3-pyatspi, xdotool and the locales
de_DE.UTF-8 and fr_FR.UTF-8 (scripts/install-deps.sh makes them). The menus'
entries are chosen through the window actions they name.
"""

import datetime
import os
import signal
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from atspi_driver import find_all, find_one, press, wait_until  # noqa: E402
from road_test import Road, Steps, closed_port, expect, hold_x_display, walk_road  # noqa: E402
from window_actions import WindowActions  # noqa: E402

APPLICATION_PATH = "/org/quillorn/Quillorn"

# What each language's run reads, by what it names.
GERMAN = {
    "menu bar": "Hauptmenü",
    "menus": ["Datei", "Information", "Hilfe"],
    "next": "Weiter",
    "add links": "Links dazu",
    "progress": "Ladefortschritt der Seite",
    "list": "Verzeichnisse",
    "add links title": "Links hinzufügen",
    "ok": "OK",
    "cancel": "Abbrechen",
    "about": "Über Quillorn",
    "check title": "Verzeichnisse prüfen",
    "checked": "Geprüfte Verzeichnisse",
    "ended": "Die Prüfung ist beendet: ",
    "close": "Schließen",
    "refused line": " \u2014 keine Antwort: Verbindung abgelehnt",
    "refused mark": "Keine Antwort am {date}: Verbindung abgelehnt",
}
ENGLISH = {
    "menu bar": "Main menu",
    "menus": ["File", "Information", "Help"],
    "next": "Next",
    "add links": "Add Links",
    "progress": "Page load progress",
    "list": "Directories",
    "add links title": "Add Links",
    "ok": "OK",
    "cancel": "Cancel",
    "about": "About Quillorn",
    "check title": "Check Directories",
    "checked": "Directories checked",
    "ended": "The check has ended: ",
    "close": "Close",
    "refused line": " \u2014 no answer: connection refused",
    "refused mark": "No answer on {date}: connection refused",
}


class LanguageHeard(Road):
    def __init__(self, program_dir, encoder, keep):
        super().__init__(program_dir, encoder, keep)
        self.refused = f"http://127.0.0.1:{closed_port()}/refused"
        links = [self.first_link, self.refused]
        (self.folder / "addedlinks.txt").write_bytes("".join(f"{a}\r\n" for a in links).encode())

    def start_in(self, language):
        """Starts the program with `language` as the user's locale."""
        os.environ["LANG"] = language
        for variable in ("LANGUAGE", "LC_ALL", "LC_MESSAGES"):
            os.environ.pop(variable, None)
        self.start()
        self.actions = WindowActions(self.process.pid, APPLICATION_PATH)

    def end_program(self):
        """Ends the program and its browser processes, keeping the road's site."""
        if self.process is None or self.process.poll() is not None:
            return
        self.process.terminate()
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=5)
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass

    def read_windows(self, step, language, words):
        with step(f"{language}: the menu bar, its menus, the buttons and the progress bar"):
            self.start_in(language)
            bars = find_all(self.main_window, "menu bar")
            expect([b.name for b in bars] == [words["menu bar"]],
                   f"the menu bars are named {[b.name for b in bars]}")
            menus = wait_until("the menus", lambda: [m.name for m in find_all(
                bars[0], "menu item")] or None, 10)
            expect(menus == words["menus"], f"the menus read {menus}")
            self.button(self.main_window, words["next"])
            self.button(self.main_window, words["add links"])
            bars = find_all(self.main_window, "progress bar")
            expect([b.name for b in bars] == [words["progress"]],
                   f"the progress bars are named {[b.name for b in bars]}")

        with step(f'{language}: the "Add Links" dialog, its buttons and the About box'):
            press(self.button(self.main_window, words["add links"]))
            dialog = self.app.wait_window(words["add links title"])
            buttons = [b.name for b in find_all(dialog, "push button")]
            expect(buttons == [words["ok"], words["cancel"]], f"the buttons read {buttons}")
            press(self.button(dialog, words["cancel"]))
            self.app.wait_closed(dialog)
            self.actions.activate("about")
            about = self.app.wait_window(words["about"])
            press(find_all(about, "push button")[0])
            self.app.wait_closed(about)

        with step(f'{language}: "Check Directories", what it tells at its end, and the mark '
                  "of the link that did not answer"):
            self.actions.activate("check-directories")
            dialog = self.app.wait_window(words["check title"])
            bar = wait_until("the progress bar", lambda: find_one(
                dialog, "progress bar", words["checked"]), 10)
            said = wait_until("the end of the check", lambda: bar.description if bar.description
                              .startswith(words["ended"]) else None, 60)
            lines = [c.name for c in find_all(dialog, "label")]
            expect(self.refused + words["refused line"] in lines,
                   f'"{said}"; no line tells of {self.refused}: {lines}')
            press(self.button(dialog, words["close"]))
            self.app.wait_closed(dialog)
            today = datetime.date.today().isoformat()
            expected = words["refused mark"].format(date=today)
            directories = find_one(self.main_window, "list", words["list"])
            expect(directories is not None, f'no list "{words["list"]}"')
            row = wait_until("the link's row", lambda: next(
                (r for r in find_all(directories, "list item") if r.name == self.refused), None),
                10)
            wait_until(f'the row to be described as "{expected}"',
                       lambda: row.description == expected, 10)
        self.end_program()

    def walk(self):
        step = Steps()
        self.read_windows(step, "de_DE.UTF-8", GERMAN)
        self.read_windows(step, "fr_FR.UTF-8", ENGLISH)


def main():
    if os.environ.get("DISPLAY") and not hold_x_display():
        print(f"FAIL: the X display {os.environ.get('DISPLAY')!r} cannot be used")
        return 1
    missing = [name for name in ("de_DE.utf8", "fr_FR.utf8")
               if name not in subprocess.run(["locale", "-a"], capture_output=True,
                                             text=True).stdout.split()]
    if missing:
        print(f"FAIL: the locales {missing} are missing; scripts/install-deps.sh makes them")
        return 1
    return walk_road(LanguageHeard, __doc__.splitlines()[0])


if __name__ == "__main__":
    sys.exit(main())
