#!/usr/bin/env python3
"""What a screen reader hears of the directory list's check marks.

Starts the built program on a folder whose "submitted.txt" says that the
profile Alpha was sent to "botw", "joeant" and an added link far down, and reads
the list over AT-SPI the way a screen reader does, from one client that stays
connected: each entry's description, and its row's, says "Submitted on
<date>" where the row draws a check mark and nothing where it draws none.
That holds after each choice of a profile (Alpha, then Beta, which was sent
nowhere, then Alpha again) and after "Next" has scrolled the list, so that
rows show other entries than they did.

Needs a display and a session bus (run it under
`xvfb-run -a dbus-run-session --`) and python3-pyatspi. Profiles are chosen
through the window action that "Information", "Select..." names, so no
pointer is needed.
"""

import os
import sys
from pathlib import Path

import pyatspi

sys.path.insert(0, str(Path(__file__).resolve().parent))

from atspi_driver import (  # noqa: E402
    StepFailed,
    entry_texts,
    press,
    select_entry,
    wait_until,
)
from road_test import BUILT_IN_LABELS, Road, Steps, expect, hold_x_display, walk_road  # noqa: E402
from window_actions import WindowActions  # noqa: E402

APPLICATION_PATH = "/org/quillorn/Quillorn"
ADDED_LINKS = 400
# An added link Alpha was sent to: entry 210, just past the rows made at first.
FAR_LINK = 200
SENT = {"botw": "2026-01-02", "joeant": "2026-01-03", f"link{FAR_LINK}": "2025-11-30"}


def inside(outer, inner):
    return 0 < inner.height and outer.y <= inner.y <= outer.y + outer.height - inner.height


def extents(acc):
    return acc.queryComponent().getExtents(pyatspi.WINDOW_COORDS)


class Marks(Road):
    def __init__(self, program_dir, encoder, keep):
        super().__init__(program_dir, encoder, keep)
        self.links = [f"link{i}" for i in range(ADDED_LINKS)]
        text = "".join(self.site.address(link) + "\r\n" for link in self.links)
        (self.folder / "addedlinks.txt").write_bytes(text.encode())
        records = "".join(f"{date}\tAlpha\t{self.site.address(site)}\r\n"
                          for site, date in SENT.items())
        (self.folder / "submitted.txt").write_bytes(records.encode())

    def start(self):
        super().start()
        self.actions = WindowActions(self.process.pid, APPLICATION_PATH)

    def choose_menu_entry(self, menu, entry):
        expect((menu, entry) == ("Information", "Select..."), f"no action for {menu}, {entry}")
        self.actions.activate("select-profile")

    def site_of(self, caption):
        if caption in BUILT_IN_LABELS:
            return caption
        return next((link for link in self.links if self.site.address(link) == caption), None)

    def heard(self):
        """For each entry that has a row in the tree: its caption, its
        description, and the descriptions of the accessibles inside it."""
        lst = self.directories()
        entries = []
        for i, caption in enumerate(entry_texts(lst)):
            entry = lst.getChildAtIndex(i)
            inner = []
            stack = [entry.getChildAtIndex(j) for j in range(entry.childCount)]
            while stack:
                child = stack.pop()
                inner.append(child.description)
                stack.extend(child.getChildAtIndex(j) for j in range(child.childCount))
            entries.append((caption, entry.description, inner))
        return entries

    def wait_heard(self, profile, what):
        """Waits until every entry in the tree, and every accessible inside
        it, describes the mark its row shows for `profile`."""
        def expected(caption):
            date = SENT.get(self.site_of(caption)) if profile == "Alpha" else None
            return f"Submitted on {date}" if date else ""

        def wrong():
            found = []
            for caption, description, inner in self.heard():
                want = expected(caption)
                if description != want or any(d not in ("", want) for d in inner):
                    found.append((caption, description, inner))
            return found

        try:
            wait_until(what, lambda: not wrong(), 30)
        except StepFailed as failure:
            raise StepFailed(f"{failure}; entries heard otherwise: {wrong()}") from None

    @staticmethod
    def current_caption(lst):
        """The caption of the current entry, read in one pass over the rows
        (they change while the list scrolls)."""
        for i in range(lst.childCount):
            entry = lst.getChildAtIndex(i)
            if entry.getState().contains(pyatspi.STATE_SELECTED):
                labels = [entry.getChildAtIndex(j) for j in range(entry.childCount)]
                labels = [c for c in labels if c.getRoleName() == "label"]
                return labels[0].name if labels else entry.name
        return None

    def choose(self, title):
        dialog, profiles = self.open_profile_list()
        self.select_profile(profiles, title)
        press(self.button(dialog, "OK"))
        self.app.wait_closed(dialog)

    def walk(self):
        step = Steps()

        with step("start-up lists the labels and the added links"):
            self.start()
            lst = self.directories()
            wait_until("the first entries", lambda: entry_texts(lst)[:10] == BUILT_IN_LABELS, 20)
            self.wait_heard(None, "no entry to be described before a profile is chosen")

        for profile in ("Alpha", "Beta", "Alpha"):
            with step(f'with "{profile}" chosen, each entry says whether it was sent to'):
                self.choose(profile)
                self.wait_heard(profile, f"the entries to describe the marks for {profile}")

        with step('"Next" scrolls far down: rows given other entries say their marks'):
            # The list makes rows for a few hundred entries around the ones in
            # view; the last of them is made current without scrolling, and
            # "Next" then scrolls on from it, past the rows made at first.
            lst = self.directories()
            start = BUILT_IN_LABELS + [self.site.address(link) for link in self.links]
            last = lst.childCount - 1
            select_entry(lst, last)
            index = start.index(entry_texts(lst)[last])
            wait_until(f"entry {index} to be current",
                       lambda: self.current_caption(lst) == start[index], 30)
            far = start.index(self.site.address(f"link{FAR_LINK}"))
            expect(index < far, f"the rows made at first reach past entry {far}")
            next_button = self.button(self.main_window, "Next")
            for following in range(index + 1, far + 3):
                press(next_button)
                wait_until(f'"Next" to make entry {following} current',
                           lambda f=following: self.current_caption(lst) == start[f], 30)
            def scrolled():
                texts = entry_texts(lst)
                # The row of "joeant", which was sent to, now shows another entry.
                return start[far] in texts and "joeant" not in texts and inside(
                    extents(lst), extents(lst.getChildAtIndex(texts.index(start[far]))))

            wait_until(f'entry {far} to lie inside the list and the row of "joeant" to show '
                       "another entry", scrolled, 30)
            self.wait_heard("Alpha", "the rows to describe the marks of their new entries")

        with step('with "Beta" chosen again, no entry says it was sent to'):
            self.choose("Beta")
            self.wait_heard("Beta", "the entries to describe no mark for Beta")


def main():
    if os.environ.get("DISPLAY") and not hold_x_display():
        print(f"FAIL: the X display {os.environ.get('DISPLAY')!r} cannot be used")
        return 1
    return walk_road(Marks, __doc__.splitlines()[0])


if __name__ == "__main__":
    sys.exit(main())
