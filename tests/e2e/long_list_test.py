#!/usr/bin/env python3
"""The directory list with 3,000 added links, driven from outside.

Starts the built program on a folder whose "addedlinks.txt" holds 3,000
addresses of forms served on 127.0.0.1 and checks, through the
accessibility tree and real pointer clicks, that the long list is still a
list named "Directories" of list items carrying their labels; that an entry
chosen through the list's selection interface or by a click opens, and a
click on the entry already current opens it again; and that "Next" scrolls
the entry it opens into view.

Needs an X display and a session bus (run it under
`xvfb-run -a dbus-run-session --`), xdotool, gnome-keyring and
python3-pyatspi: the program runs against the road's throwaway keyring.
"""

import os
import shutil
import sys
from pathlib import Path

import pyatspi

sys.path.insert(0, str(Path(__file__).resolve().parent))

from atspi_driver import (  # noqa: E402
    StepFailed,
    click_with_mouse,
    entry_texts,
    press,
    select_entry,
    selected_entry,
    wait_until,
)
from road_test import (  # noqa: E402
    BUILT_IN_LABELS,
    MAIN_TITLE,
    Road,
    Steps,
    expect,
    hold_x_display,
    log,
    walk_road,
)

ADDED_LINKS = 3000


def extents(acc):
    box = acc.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    return box.x, box.y, box.width, box.height


def inside(outer, inner):
    ox, oy, ow, oh = outer
    ix, iy, iw, ih = inner
    return iw > 0 and ih > 0 and oy <= iy and iy + ih <= oy + oh and ox <= ix < ox + ow


class LongList(Road):
    def __init__(self, program_dir, encoder, keep):
        super().__init__(program_dir, encoder, keep)
        self.links = [f"link{i}" for i in range(ADDED_LINKS)]
        text = "".join(self.site.address(link) + "\r\n" for link in self.links)
        (self.folder / "addedlinks.txt").write_bytes(text.encode())

    def label(self, index):
        return BUILT_IN_LABELS[index] if index < 10 else self.site.address(self.links[index - 10])

    def site_of(self, index):
        return BUILT_IN_LABELS[index] if index < 10 else self.links[index - 10]

    def current_label(self):
        lst = self.directories()
        index = selected_entry(lst)
        return entry_texts(lst)[index] if index >= 0 else None

    def wait_opened(self, index, since, what):
        site = self.site_of(index)
        try:
            wait_until(what, lambda: site in self.site.visits_since(since), 30)
        except StepFailed as failure:
            raise StepFailed(f"{failure}; pages opened: {self.site.visits_since(since)}") from None
        expect(self.current_label() == self.label(index),
               f"entry {index} is not current; the current entry is {self.current_label()!r}")

    def walk(self):
        step = Steps()

        with step(f"start-up lists the labels and {ADDED_LINKS} added links as list items"):
            self.start()
            first = [self.label(i) for i in range(12)]
            lst = self.directories()
            wait_until("the first entries", lambda: entry_texts(lst)[:12] == first, 20)
            rows = [lst.getChildAtIndex(i) for i in range(lst.childCount)]
            roles = {row.getRoleName() for row in rows}
            expect(roles == {"list item"}, f"the list's children have the roles {roles}")
            expect(len(rows) < 10 + ADDED_LINKS, f"{len(rows)} entries have rows")
            log(f"{len(rows)} of {10 + ADDED_LINKS} entries have rows in the tree")
            expect(self.current_label() == "botw", "entry 0 is not current after start-up")

        with step("an entry chosen through the selection interface opens"):
            since = self.site.loads_so_far()
            select_entry(lst, entry_texts(lst).index(self.label(12)))
            self.wait_opened(12, since, "entry 12 to open")

        with step("a click on the entry already current opens it again"):
            since = self.site.loads_so_far()
            click_with_mouse(self.directory_row(self.label(12)), MAIN_TITLE)
            self.wait_opened(12, since, "entry 12 to open again")

        with step("a click on another entry opens it"):
            since = self.site.loads_so_far()
            click_with_mouse(self.directory_row(self.label(14)), MAIN_TITLE)
            self.wait_opened(14, since, "entry 14 to open")

        with step('"Next" from the last entry in view scrolls the following one into view'):
            lst = self.directories()
            area = extents(lst)
            texts = entry_texts(lst)
            shown = [i for i in range(lst.childCount)
                     if inside(area, extents(lst.getChildAtIndex(i)))]
            expect(shown, "no entry lies inside the list")
            last = texts[shown[-1]]
            index = next(i for i in range(10 + ADDED_LINKS) if self.label(i) == last)
            since = self.site.loads_so_far()
            select_entry(lst, shown[-1])
            self.wait_opened(index, since, f"entry {index} to open")
            since = self.site.loads_so_far()
            press(self.button(self.main_window, "Next"))
            self.wait_opened(index + 1, since, f'"Next" to open entry {index + 1}')
            following = self.label(index + 1)
            wait_until(f"entry {index + 1} to lie inside the list",
                       lambda: inside(extents(lst), extents(self.directory_row(following))), 10)


def main():
    if shutil.which("xdotool") is None:
        print("FAIL: xdotool is not installed (scripts/install-deps.sh installs it)")
        return 1
    if not hold_x_display():
        print(f"FAIL: the X display {os.environ.get('DISPLAY')!r} cannot be used")
        return 1
    return walk_road(LongList, __doc__.splitlines()[0])


if __name__ == "__main__":
    sys.exit(main())
