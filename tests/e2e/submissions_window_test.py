#!/usr/bin/env python3
"""The "Submissions" window as a screen reader and the user's desktop see it.

Starts the built program on a folder whose "submitted.txt" sends the profile
"Alpha" to three directories of the list and "Beta" to one, and whose
"listings.txt" knows one of Alpha's listings as listed, one as lost (with a
note holding a comma, quotes and accented letters) and Beta's as not found.
Opens "File", "Submissions..." through the window action the menu entry
names, then over AT-SPI: reads the rows of every profile and the state of
each; chooses the state "lost" in the filter and reads the one row left;
presses "Export...", types a path into the file chooser GTK shows (no portal
runs here) and saves; and reads the file back with Python's csv module: the
header and exactly the row shown. Last, "Verify Listings" verifies the row
shown, and the progress bar's description tells a screen reader that the
verification has ended, with the counts.

Needs a display and a session bus (run it under
`xvfb-run -a dbus-run-session --`) and python3-pyatspi.
"""

import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import pyatspi  # noqa: E402

from atspi_driver import (  # noqa: E402
    _has_state,
    _xdotool,
    find_all,
    find_one,
    press,
    text_of,
    wait_until,
)
from submissions_actions import CSV_HEADER, export_rows, table_rows  # noqa: E402
from road_test import Road, Steps, expect, hold_x_display, log, walk_road  # noqa: E402
from window_actions import WindowActions  # noqa: E402

def _focused(acc):
    return _has_state(acc, pyatspi.STATE_FOCUSED)


APPLICATION_PATH = "/org/quillorn/Quillorn"
NOTE = 'mailed them, "twice", café'


class SubmissionsRoad(Road):
    def __init__(self, program_dir, encoder, keep):
        super().__init__(program_dir, encoder, keep)
        botw, joeant, gimpsy = (self.site.address(label) for label in ("botw", "joeant", "gimpsy"))
        self.lost_address = joeant
        sent = [("2026-07-01", "Alpha", botw), ("2026-07-02", "Alpha", joeant),
                ("2026-07-03", "Alpha", gimpsy), ("2026-07-04", "Beta", botw)]
        (self.folder / "submitted.txt").write_bytes(
            "".join(f"{d}\t{t}\t{a}\r\n" for d, t, a in sent).encode())
        listings = [
            ["2026-07-10", "Alpha", botw, "listed", "on the results", "nofollow",
             botw + "?listing=1", "", ""],
            ["2026-07-10", "Alpha", joeant, "lost", "on the results", "", "", "", NOTE],
            ["2026-07-11", "Beta", botw, "not found", "", "", "", "", ""],
        ]
        (self.folder / "listings.txt").write_bytes(
            "".join("\t".join(fields) + "\r\n" for fields in listings).encode())
        self.export = self.work / "exported.csv"

    def start(self):
        super().start()
        self.actions = WindowActions(self.process.pid, APPLICATION_PATH)

    def walk(self):
        step = Steps()

        with step("start-up"):
            self.start()

        with step('"Submissions...": the rows of every profile and their states'):
            self.actions.activate("submissions")
            window = self.app.wait_window("Submissions")
            table = wait_until('the table "Submissions"',
                               lambda: find_one(window, "tree table", "Submissions"), 10)
            rows = wait_until("four rows", lambda: (lambda r: r if len(r) == 4 else None)(
                table_rows(table)), 10)
            log(f"    rows: {rows}")
            states = sorted(next(t for t in r if t in (
                "listed on the results (nofollow)", "lost", "not found", "not verified"))
                for r in rows)
            expect(states == ["listed on the results (nofollow)", "lost", "not found",
                              "not verified"], f"the states read: {states}")
            lost = [r for r in rows if "lost" in r]
            expect(len(lost) == 1 and NOTE in lost[0] and "joeant" in lost[0],
                   f"the lost row reads {lost}")

        with step('the filter: "lost" leaves one row'):
            choice = wait_until('the choice "Listing state"',
                                lambda: find_one(window, "combo box", "Listing state"), 10)
            press(find_all(choice, "push button")[0])
            states = wait_until("the list of states to open",
                                lambda: next(iter(find_all(choice, "list")), None), 10)
            offered = [text_of(find_all(item, "label")[0]) for item in find_all(states, "list item")]
            expect(offered == ["All states", "listed", "lost", "not found", "no search", "blocked",
                               "no answer", "not verified"], f"the states offered: {offered}")
            # The drop-down takes an entry when it is activated (its list's
            # selection alone does not choose it): by the keyboard, from the
            # entry chosen now, "All states".
            wait_until("the list of states to take the keyboard",
                       lambda: any(_focused(item) for item in find_all(states, "list item")), 10)
            for _ in range(offered.index("lost")):
                _xdotool("key", "Down")
            _xdotool("key", "Return")
            rows = wait_until("one row", lambda: (lambda r: r if len(r) == 1 else None)(
                table_rows(table)), 10)
            expect("lost" in rows[0] and "joeant" in rows[0], f"the row left reads {rows}")

        with step('"Export...": the file chooser saves, and a CSV reader reads the row shown'):
            records = export_rows(self.app, window, self.export)
            log(f"    read back: {records}")
            expect(records[0] == CSV_HEADER, f"the header reads {records[0]}")
            expect(len(records) == 2, f"{len(records) - 1} rows exported, not one")
            row = dict(zip(CSV_HEADER, records[1]))
            expect(row["profile"] == "Alpha" and row["directory"] == "joeant"
                   and row["address"] == self.lost_address and row["listing state"] == "lost"
                   and row["note"] == NOTE and row["sent"] == "2026-07-02"
                   and row["verified"] == "2026-07-10", f"the row reads {row}")

        with step('"Verify Listings": the progress bar tells the end, with the counts'):
            bar = wait_until('the progress bar "Listings verified"',
                             lambda: find_one(window, "progress bar", "Listings verified"), 10)
            press(self.button(window, "Verify Listings"))
            said = wait_until("the bar to tell that the verification has ended",
                              lambda: bar.description if bar.description.startswith(
                                  "The verification has ended: ") else None, 60)
            log(f"    the bar says: {said}")
            expect(said.startswith("The verification has ended: 1 of 1 verified; 1 "),
                   f"the bar says {said!r}")


def main():
    if os.environ.get("DISPLAY") and not hold_x_display():
        print(f"FAIL: the X display {os.environ.get('DISPLAY')!r} cannot be used")
        return 1
    return walk_road(SubmissionsRoad, __doc__.splitlines()[0])


if __name__ == "__main__":
    sys.exit(main())
