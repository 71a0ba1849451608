#!/usr/bin/env python3
"""The user's road through the built program, driven from outside.

Copies the built program folder to a temporary folder, points its "dir.txt"
at submission forms served on 127.0.0.1, gives it one added link and two
profiles, starts the real executable and walks the road a user takes:
choose a profile, open directories by a click and by "Next", add a link,
add, edit and delete profiles (giving two of them a password, which the
keyring keeps and the form's password field gets), send a filled form, check
the directories, verify that the directory sent to lists the site and export
its row from "Submissions...", and leave by "File", "Exit". Every widget is
found by its caption in the accessibility tree.

The program runs against a throwaway GNOME Keyring that the road starts on
its session bus before the program (throwaway_keyring.py), never the user's.

Needs an X display and a session bus (run it under
`xvfb-run -a dbus-run-session --`), xdotool, gnome-keyring, secret-tool and
python3-pyatspi.
wayland_road_test.py walks the same road on Wayland.
"""

import argparse
import ctypes
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import traceback
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from atspi_driver import (  # noqa: E402
    App,
    StepFailed,
    choose_menu_entry,
    click_with_mouse,
    entry_texts,
    find_all,
    find_one,
    press,
    select_entry,
    selected_entry,
    set_text,
    text_of,
    wait_until,
    watch_process,
)
from form_site import (  # noqa: E402
    CATEGORY_LIST,
    CATEGORY_OPTIONS,
    FORM_FIELDS,
    MULTI_LINE,
    FormSite,
)
from submissions_actions import CSV_HEADER, export_rows, table_rows  # noqa: E402
from throwaway_keyring import KeyringFailed, ThrowawayKeyring  # noqa: E402

MAIN_TITLE = "Quillorn"
# The attribute the program gives each of its keyring items, besides "profile".
APPLICATION_ID = "org.quillorn.Quillorn"
BUILT_IN_LABELS = [
    "botw", "joeant", "jasminedirectory", "avivadirectory", "gimpsy",
    "skaffe", "exactseek", "ezilon", "somuch", "illumirate",
]
# The editor's captions, in field order.
EDITOR_BOXES = [
    ("Title", "Title"),
    ("URL", "Url"),
    ("Description", "Description"),
    ("Keywords", "Keywords"),
    ("Your Name", "OwnerName"),
    ("Your Email", "OwnerEmail"),
    ("Reciprocal Link URL", "ReciprocalUrl"),
]
# The editor's boxes for the form choices. The password is kept in the
# keyring; the file keeps the three after the seven fields, with the password
# always empty, when the category or the affiliate is not empty.
CHOICE_BOXES = [
    ("Category", "CategoryOption"),
    ("Affiliate", "AffOption"),
    ("Password", "Password"),
]
PAGE_LOAD_TIMEOUT = 30.0

ALPHA = {
    "Title": "Alpha",
    "Url": "http://alpha.example/",
    "Description": "Alpha tools for gardens.\r\nSecond line of the description.",
    "Keywords": "alpha, garden, tools",
    "OwnerName": "Ann Alpha",
    "OwnerEmail": "ann@alpha.example",
    "ReciprocalUrl": "http://alpha.example/links.html",
}
BETA = {
    "Title": "Beta",
    "Url": "http://beta.example/",
    "Description": "Beta bakes bread.",
    "Keywords": "beta, bread",
    "OwnerName": "Bob Beta",
    "OwnerEmail": "bob@beta.example",
    "ReciprocalUrl": "http://beta.example/partners.html",
}
GAMMA = {
    "Title": "Gamma",
    "Url": "http://gamma.example/",
    "Description": "Gamma line one\r\nGamma line two",
    "Keywords": "gamma",
    "OwnerName": "Gail Gamma",
    "OwnerEmail": "gail@gamma.example",
    "ReciprocalUrl": "http://gamma.example/friends.html",
    "Password": "gamma Pw-3141",
}
ALPHA2 = dict(ALPHA, Title="Alpha2", OwnerEmail="ann@alpha2.example", CategoryOption="business",
              Password="alpha2 Pw-2718")

_started = time.monotonic()


def closed_port():
    """A port on 127.0.0.1 where nothing listens."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def log(message):
    print(f"[{time.monotonic() - _started:6.2f}s] {message}", flush=True)


def expect(condition, message):
    if not condition:
        raise StepFailed(message)


def profile_file_bytes(profile):
    """A profile file as the program writes it: for each field an opening
    line, the quoted value and a closing line, all ending in CR LF; the same
    for the form choices when the category or the affiliate is not empty,
    with an empty password (value 10) whatever the profile's is."""
    values = [profile[field] for _, field in EDITOR_BOXES]
    choices = [profile.get("CategoryOption", ""), profile.get("AffOption", "")]
    if any(choices):
        values += choices + [""]  # value 10, the password: the keyring keeps it
    text = "".join(f'"{{"\r\n"{value}"\r\n"}}"\r\n' for value in values)
    return text.encode("utf-8")


def page_values(profile):
    """What a filled form on the site of the directory made current last
    shows: a text area gives its line breaks as LF, the password field holds
    the profile's password (empty when it has none), and the category list
    ends on the last option that holds the profile's category, letter case
    ignored (every option holds the empty one)."""
    values = {}
    for name, field in FORM_FIELDS.items():
        value = profile.get(field, "")
        values[name] = value.replace("\r\n", "\n") if name in MULTI_LINE else value
    sought = profile.get("CategoryOption", "").upper()
    matching = [o for o in CATEGORY_OPTIONS if sought in o.upper()]
    values[CATEGORY_LIST] = matching[-1] if matching else CATEGORY_OPTIONS[0]
    return values


class Road:
    """The road on X11: menus open by a pointer click on their titles and
    directories are chosen by a pointer click on their entries, both through
    the X server."""

    backend = "x11"

    def __init__(self, program_dir, encoder, keep):
        self.keep = keep
        self.work = Path(tempfile.mkdtemp(prefix="quillorn-road-"))
        self.folder = self.work / "program"
        self.site = FormSite()
        self.keyring = ThrowawayKeyring()
        self.process = None
        self.app = None
        self.gimpsy_sent = False  # whether the road could click "Send" on gimpsy's form
        self.program_log = self.work / "program.log"
        self.first_link = self.site.address("first-added-link")
        self.new_link = self.site.address("typed-link")
        self._prepare(Path(program_dir), Path(encoder))

    # -- the program folder -------------------------------------------------

    def _prepare(self, program_dir, encoder):
        expect((program_dir / "quillorn").is_file(), f"no built program in {program_dir}")
        shutil.copytree(program_dir, self.folder, symlinks=True)
        # Every built-in label is found in the address of its own form.
        plain = self.work / "directories.txt"
        addresses = [self.site.address(label) for label in BUILT_IN_LABELS]
        plain.write_text("".join(a + "\n" for a in addresses))
        subprocess.run([str(encoder), str(plain), str(self.folder / "dir.txt")], check=True)
        (self.folder / "addedlinks.txt").write_bytes(f"{self.first_link}\r\n".encode())
        info = self.folder / "Info"
        if info.exists():
            shutil.rmtree(info)
        info.mkdir()
        for profile in (ALPHA, BETA):
            (info / f"{profile['Title']}.txt").write_bytes(profile_file_bytes(profile))

    def info_files(self):
        return sorted(p.name for p in (self.folder / "Info").iterdir())

    # -- the program --------------------------------------------------------

    def start(self):
        # The keyring owns its name on the bus before the program can ask
        # for it: otherwise the bus would start one from the system's
        # service file.
        # It stays when the program restarts, as a desktop's keyring does.
        try:
            if self.keyring.daemon is None or self.keyring.daemon.poll() is not None:
                self.keyring.start()
        except KeyringFailed as failure:
            raise StepFailed(f"the road's keyring: {failure}") from None
        env = dict(os.environ)
        env.setdefault("GSK_RENDERER", "cairo")
        env["GDK_BACKEND"] = self.backend
        env.pop("NO_AT_BRIDGE", None)
        env.pop("GTK_A11Y", None)
        with open(self.program_log, "wb") as out:
            self.process = subprocess.Popen(
                [str(self.folder / "quillorn")],
                cwd=self.work,
                env=env,
                stdin=subprocess.DEVNULL,
                stdout=out,
                stderr=subprocess.STDOUT,
                start_new_session=True,
            )
        watch_process(self.process)
        self.app = App(self.process.pid, timeout=30)
        self.main_window = self.app.wait_window(MAIN_TITLE, "frame", timeout=30)

    def stop(self):
        try:
            if self.process is not None and self.process.poll() is None:
                self.process.terminate()
                try:
                    self.process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait(timeout=5)
            if self.process is not None:
                # The browser's helper processes (and their sandbox) share the
                # program's process group.
                try:
                    os.killpg(self.process.pid, signal.SIGKILL)
                except (ProcessLookupError, PermissionError):
                    pass
            self.site.close()
        finally:
            # Once the program is gone, so that it cannot have the bus start
            # another keyring.
            self.keyring.stop()

    def choose_menu_entry(self, menu, entry):
        choose_menu_entry(self.main_window, menu, entry)

    def open_directory(self, caption):
        click_with_mouse(self.directory_row(caption), MAIN_TITLE)

    def send_form(self, site, since_load):
        """Sends the form of the page that a load of `site` after
        `since_load` shows, by a pointer click on its "Send" button; true when
        it was clicked."""
        box = wait_until(f'the page of "{site}" to tell where its "Send" button is',
                         lambda: self.site.send_button(site, since_load), PAGE_LOAD_TIMEOUT)
        view = wait_until("the web view", lambda: find_one(self.main_window, "filler",
                                                            "WebKitWebView"), 5)
        click_with_mouse(view, MAIN_TITLE,
                         (box["x"] + box["width"] / 2, box["y"] + box["height"] / 2))
        return True

    def directories(self):
        return wait_until(
            'the list "Directories"', lambda: find_one(self.main_window, "list", "Directories"), 10
        )

    def directory_index(self, caption):
        texts = entry_texts(self.directories())
        expect(caption in texts, f'"{caption}" is not in the list "Directories": {texts}')
        return texts.index(caption)

    def directory_row(self, caption):
        return self.directories().getChildAtIndex(self.directory_index(caption))

    def wait_directories(self, expected, what):
        lst = self.directories()
        try:
            wait_until(what, lambda: entry_texts(lst) == expected, 10)
        except StepFailed as failure:
            raise StepFailed(f"{failure}; the list shows {entry_texts(lst)}") from None

    def button(self, window, caption):
        return wait_until(
            f'the button "{caption}"', lambda: find_one(window, "push button", caption), 10
        )

    # -- pages --------------------------------------------------------------

    def wait_filled_page(self, site, profile, since_load):
        """Waits until a load of `site` started after `since_load` shows the
        profile's values in its fields, and checks that no other page was
        opened on the way."""
        expected = page_values(profile)
        seen = {}

        def filled():
            values = self.site.latest_values(site, since_load)
            if values is not None:
                seen["values"] = values
            return values == expected

        try:
            wait_until(f'the page of "{site}" to be filled from profile "{profile["Title"]}"',
                       filled, PAGE_LOAD_TIMEOUT)
        except StepFailed as failure:
            raise StepFailed(
                f"{failure}; pages opened: {self.site.visits_since(since_load)}; "
                f"fields last reported: {seen.get('values')}; expected: {expected}"
            ) from None
        others = [s for s in self.site.visits_since(since_load) if s != site]
        expect(not others, f"besides {site}, these pages were opened too: {others}")

    # -- the profile dialogs ------------------------------------------------

    def open_profile_list(self):
        self.choose_menu_entry("Information", "Select...")
        dialog = self.app.wait_window("URLs")
        profiles = wait_until(
            'the list "Select An Item"', lambda: find_one(dialog, "list", "Select An Item"), 10
        )
        return dialog, profiles

    def wait_profile_entries(self, profiles, expected, what):
        try:
            wait_until(what, lambda: entry_texts(profiles) == expected, 10)
        except StepFailed as failure:
            raise StepFailed(f"{failure}; the list shows {entry_texts(profiles)}") from None

    def select_profile(self, profiles, title):
        texts = entry_texts(profiles)
        expect(title in texts, f'no profile "{title}" in the list: {texts}')
        index = texts.index(title)
        select_entry(profiles, index)
        wait_until(f'the profile "{title}" to be selected',
                   lambda: selected_entry(profiles) == index, 5)

    def editor_boxes(self, editor):
        boxes = {}
        for caption, field in EDITOR_BOXES + CHOICE_BOXES:
            # The password box tells screen readers that it hides its text.
            role = "password text" if field == "Password" else "text"
            boxes[field] = wait_until(
                f'the {role} box "{caption}"', lambda c=caption, r=role: find_one(editor, r, c), 10
            )
        return boxes

    def wait_file(self, name, content, what):
        self.wait_file_bytes(Path("Info") / name, content, what)

    def wait_file_bytes(self, name, content, what):
        """Waits until the file `name` of the program folder holds `content`."""
        path = self.folder / name

        def written():
            return path.is_file() and path.read_bytes() == content

        try:
            wait_until(what, written, 10)
        except StepFailed as failure:
            actual = path.read_bytes() if path.is_file() else "no file"
            raise StepFailed(f"{failure}; {name} holds {actual!r}, expected {content!r}") from None

    # -- the keyring --------------------------------------------------------

    def wait_kept_password(self, name, password):
        """Waits until the keyring, read from outside, gives `password` for
        the profile `name`; checks that it is the program's one item for the
        profile, under the program's label, and that no file of the program
        folder holds the password."""
        seen = {}

        def kept():
            seen["secret"] = self.keyring.lookup(profile=name)
            return seen["secret"] == password.encode()

        try:
            wait_until(f'the keyring to hold the password of "{name}"', kept, 10)
        except StepFailed as failure:
            raise StepFailed(f"{failure}; secret-tool lookup profile {name} last gave "
                             f"{seen.get('secret')!r}") from None
        items = [{k: item.get(k) for k in ("label", "secret")}
                 for item in self.keyring.items(profile=name)]
        expected = [{"label": f"Quillorn password for profile \u201c{name}\u201d",
                     "secret": password}]
        expect(items == expected, f'the keyring holds {items} for "{name}", expected {expected}')
        expect(self.keyring.lookup(application=APPLICATION_ID, profile=name) == password.encode(),
               f'the item of "{name}" lacks the attribute application={APPLICATION_ID}')
        self.expect_no_file_holds(password)

    def expect_no_file_holds(self, *passwords):
        """Checks every file of the program folder for the passwords' bytes."""
        holding = []
        for root, _, names in os.walk(self.folder):
            for name in names:
                path = Path(root, name)
                if not path.is_file():
                    continue
                content = path.read_bytes()
                holding += [f"{path.relative_to(self.folder)} holds {password!r}"
                            for password in passwords if password.encode() in content]
        expect(not holding, "; ".join(holding))

    # -- the road -------------------------------------------------------------

    def walk(self):
        step = Steps()

        with step("start-up shows the ten labels and the added link"):
            self.start()
            self.wait_directories(BUILT_IN_LABELS + [self.first_link],
                                  "the ten built-in labels and the added link")
            for caption in ("Next", "Add Links"):
                self.button(self.main_window, caption)

        with step('"Information", "Select..." opens "URLs" with both profiles'):
            dialog, profiles = self.open_profile_list()
            self.wait_profile_entries(profiles, ["Alpha", "Beta"], "the profiles Alpha and Beta")
            # No profile is active yet: the first entry is preselected.
            expect(selected_entry(profiles) == 0,
                   f"entry {selected_entry(profiles)} is preselected, not Alpha")

        with step('"Beta" chosen with "OK"'):
            self.select_profile(profiles, "Beta")
            press(self.button(dialog, "OK"))
            self.app.wait_closed(dialog)

        with step('choosing "jasminedirectory" opens its form, filled from Beta'):
            since = self.site.loads_so_far()
            self.open_directory("jasminedirectory")
            self.wait_filled_page("jasminedirectory", BETA, since)
            expect(selected_entry(self.directories()) == 2, "the chosen entry is not current")

        with step('"Next" opens "avivadirectory", filled from Beta'):
            since = self.site.loads_so_far()
            press(self.button(self.main_window, "Next"))
            self.wait_filled_page("avivadirectory", BETA, since)
            expect(selected_entry(self.directories()) == 3, '"Next" did not move to entry 3')

        with step('"Add Links" appends a typed address, which joins the list'):
            before = (self.folder / "addedlinks.txt").read_bytes()
            press(self.button(self.main_window, "Add Links"))
            dialog = self.app.wait_window("Add Links")
            links = wait_until('the text box "Links"',
                               lambda: find_one(dialog, "text", "Links"), 10)
            expect(text_of(links) == "http://\n",
                   f'"Links" opened with {text_of(links)!r}, not "http://" and a line end')
            set_text(links, self.new_link)
            press(self.button(dialog, "OK"))
            self.app.wait_closed(dialog)
            expected = before + f"{self.new_link}\r\n".encode()
            actual = (self.folder / "addedlinks.txt").read_bytes()
            expect(actual == expected, f"addedlinks.txt holds {actual!r}, expected {expected!r}")
            self.wait_directories(BUILT_IN_LABELS + [self.first_link, self.new_link],
                                  "the list rebuilt with both added links")

        with step("choosing the added address opens it, filled from Beta"):
            since = self.site.loads_so_far()
            self.open_directory(self.new_link)
            self.wait_filled_page("typed-link", BETA, since)

        with step('"Add..." writes a new profile file without the password it was given, '
                  'which the keyring keeps'):
            dialog, profiles = self.open_profile_list()
            self.wait_profile_entries(profiles, ["Alpha", "Beta"], "the profiles Alpha and Beta")
            expect(selected_entry(profiles) == 1, "the active profile Beta is not preselected")
            press(self.button(dialog, "Add..."))
            editor = self.app.wait_window("Information")
            boxes = self.editor_boxes(editor)
            defaults = {f: text_of(b) for f, b in boxes.items()}
            expect(defaults == dict.fromkeys(defaults, "") | {"Url": "http://",
                                                              "ReciprocalUrl": "http://"},
                   f"the editor opened with {defaults}")
            for field, value in GAMMA.items():
                set_text(boxes[field], value.replace("\r\n", "\n"))
            press(self.button(editor, "OK"))
            self.app.wait_closed(editor)
            # Only a password and no category or affiliate: the seven fields.
            self.wait_file("Gamma.txt", profile_file_bytes(GAMMA), "Info/Gamma.txt to be written")
            self.wait_kept_password("Gamma", GAMMA["Password"])
            self.wait_profile_entries(profiles, ["Alpha", "Beta", "Gamma"], "Gamma in the list")
            expect(self.info_files() == ["Alpha.txt", "Beta.txt", "Gamma.txt"],
                   f"Info holds {self.info_files()}")

        with step('"Edit..." renames Alpha to Alpha2, changes its e-mail address and gives it '
                  'the category "business" and a password, which the keyring keeps'):
            self.select_profile(profiles, "Alpha")
            press(self.button(dialog, "Edit..."))
            editor = self.app.wait_window("Information")
            boxes = self.editor_boxes(editor)
            shown = {f: text_of(b) for f, b in boxes.items()}
            expect(shown == {f: v.replace("\r\n", "\n") for f, v in ALPHA.items()}
                   | {f: "" for _, f in CHOICE_BOXES},
                   f"the editor shows {shown}, not the profile Alpha")
            set_text(boxes["Title"], ALPHA2["Title"])
            set_text(boxes["OwnerEmail"], ALPHA2["OwnerEmail"])
            set_text(boxes["CategoryOption"], ALPHA2["CategoryOption"])
            set_text(boxes["Password"], ALPHA2["Password"])
            press(self.button(editor, "OK"))
            self.app.wait_closed(editor)
            self.wait_file("Alpha2.txt", profile_file_bytes(ALPHA2),
                           "Info/Alpha2.txt to be written")
            self.wait_kept_password("Alpha2", ALPHA2["Password"])
            expect(self.info_files() == ["Alpha2.txt", "Beta.txt", "Gamma.txt"],
                   f"Info holds {self.info_files()} after the edit")
            self.wait_profile_entries(profiles, ["Alpha2", "Beta", "Gamma"],
                                      "Alpha2 in place of Alpha")

        with step('"Delete" removes the profile Gamma, its file and its password'):
            self.select_profile(profiles, "Gamma")
            press(self.button(dialog, "Delete"))
            self.wait_profile_entries(profiles, ["Alpha2", "Beta"], "Gamma gone from the list")
            # The entry goes only after the file, and the file only after the
            # keyring has let the password go.
            expect(self.info_files() == ["Alpha2.txt", "Beta.txt"],
                   f"Info holds {self.info_files()} after the deletion")
            left = self.keyring.items(profile="Gamma")
            expect(not left, f"the keyring still holds Gamma's password: {left}")

        with step('"Alpha2" chosen with "OK"; choosing "gimpsy" fills its form from it, '
                  'its category list with "Business Services" and its password field with '
                  'the password from the keyring'):
            self.select_profile(profiles, "Alpha2")
            press(self.button(dialog, "OK"))
            self.app.wait_closed(dialog)
            since = self.site.loads_so_far()
            self.open_directory("gimpsy")
            self.wait_filled_page("gimpsy", ALPHA2, since)

        with step('a click on "Send" of the filled form records the submission and marks "gimpsy"'):
            self.gimpsy_sent = self.send_form("gimpsy", since)
            if not self.gimpsy_sent:
                log("    (taken on X11 only: no pointer reaches the page on this display)")
            else:
                today = time.strftime("%Y-%m-%d")
                line = f"{today}\tAlpha2\t{self.site.address('gimpsy')}\r\n".encode()
                self.wait_file_bytes("submitted.txt", line, "the submission to be recorded")
                # The program hears of the submission before the form leaves
                # the page: the record is no sign that the site has it yet.
                wait_until("the form to reach the site", lambda: self.site.sent, PAGE_LOAD_TIMEOUT)
                expect(self.site.sent == ["gimpsy"], f"forms sent: {self.site.sent}")
                row = self.directory_row("gimpsy")
                wait_until('the entry "gimpsy" to say it was submitted',
                           lambda: row.description == f"Submitted on {today}", 5)

        with step('"Add Links" adds an address where nothing answers; "File", '
                  '"Check Directories..." checks the list and marks that entry'):
            dead_link = f"http://127.0.0.1:{closed_port()}/add"
            press(self.button(self.main_window, "Add Links"))
            dialog = self.app.wait_window("Add Links")
            set_text(wait_until('the text box "Links"',
                                lambda: find_one(dialog, "text", "Links"), 10), dead_link)
            press(self.button(dialog, "OK"))
            self.app.wait_closed(dialog)
            self.wait_directories(BUILT_IN_LABELS + [self.first_link, self.new_link, dead_link],
                                  "the list rebuilt with the address where nothing answers")
            self.choose_menu_entry("File", "Check Directories...")
            dialog = self.app.wait_window("Check Directories")
            today = time.strftime("%Y-%m-%d")
            checked = self.folder / "checked.txt"
            answering = [self.site.address(label) for label in BUILT_IN_LABELS]
            answering += [self.first_link, self.new_link]
            expected = sorted([f"{today}\tanswers\t{a}\t" for a in answering] +
                              [f"{today}\tno answer\t{dead_link}\tconnection refused"])
            wait_until('"checked.txt" to hold every address\'s verdict',
                       lambda: checked.is_file() and sorted(
                           checked.read_bytes().decode().split("\r\n")[:-1]) == expected, 60)
            # The window's own close button, where it draws one, is "Close" too: either does.
            press(wait_until('a button "Close"',
                             lambda: find_all(dialog, "push button", "Close")[:1], 10)[0])
            self.app.wait_closed(dialog)
            dead_mark = f"No answer on {today}: connection refused"
            row = self.directory_row(dead_link)
            wait_until("the address where nothing answers to be marked",
                       lambda: row.description == dead_mark, 5)

        with step('"File", "Submissions...": "Verify Listings" finds "gimpsy" listing Alpha2 on '
                  'its results, and "Export..." writes its row'):
            if not self.gimpsy_sent:
                log("    (taken on X11 only: no form was sent on this display)")
            else:
                self.choose_menu_entry("File", "Submissions...")
                window = self.app.wait_window("Submissions")
                table = wait_until('the table "Submissions"',
                                   lambda: find_one(window, "tree table", "Submissions"), 10)
                today = time.strftime("%Y-%m-%d")
                rows = wait_until('the row of "gimpsy"', lambda: (lambda r: r if len(r) == 1
                                                                   else None)(table_rows(table)), 10)
                expect("gimpsy" in rows[0] and today in rows[0] and "not verified" in rows[0],
                       f"the row reads {rows[0]}")
                press(self.button(window, "Verify Listings"))
                listed = "listed on the results"
                rows = wait_until('"gimpsy" to be verified as listed', lambda: (
                    lambda r: r if r and listed in r[0] else None)(table_rows(table)), 60)
                expect(self.site.searches[:1] == [ALPHA2["Url"]],
                       f"the directory's search was asked {self.site.searches}")
                records = export_rows(self.app, window, self.work / "submissions.csv")
                expect(records[0] == CSV_HEADER, f"the export's header reads {records[0]}")
                row = dict(zip(CSV_HEADER, records[1])) if len(records) == 2 else {}
                expect(row.get("profile") == "Alpha2" and row.get("directory") == "gimpsy"
                       and row.get("address") == self.site.address("gimpsy")
                       and row.get("sent") == today and row.get("listing state") == listed
                       and row.get("verified") == today and row.get("check verdict") == "answers",
                       f"the export reads {records}")
                press(self.button(window, "Close"))
                self.app.wait_closed(window)
                row = self.directory_row("gimpsy")
                wait_until('the entry "gimpsy" to say it is listed',
                           lambda: row.description == f"Listed on {today}", 5)

        with step('"File", "Exit" ends the program with exit status 0'):
            watch_process(None)  # from here on the program is meant to end
            self.choose_menu_entry("File", "Exit")
            try:
                status = self.process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                raise StepFailed("the program still runs 15 s after Exit") from None
            expect(status == 0, f"the program ended with exit status {status}")
            expect(self.info_files() == ["Alpha2.txt", "Beta.txt"],
                   f"Info holds {self.info_files()} after Exit")
            self.expect_no_file_holds(GAMMA["Password"], ALPHA2["Password"])
            expect(not self.site.unexpected,
                   f"unexpected requests reached the site: {self.site.unexpected}")
            output = self.program_log.read_text(errors="replace")
            criticals = [line for line in output.splitlines() if "-CRITICAL **" in line]
            expect(not criticals, f"the program raised critical warnings: {criticals}")

        with step("after a restart the list marks the address where nothing answered, and "
                  "once Alpha2 is chosen, \"gimpsy\" as listed"):
            self.start()
            row = self.directory_row(dead_link)
            wait_until("the mark to come back from checked.txt",
                       lambda: row.description == dead_mark, 10)
            expect(self.directory_row("gimpsy").description != dead_mark,
                   '"gimpsy" carries the other entry\'s mark')
            if self.gimpsy_sent:
                # The marks of what was sent and listed are the chosen profile's.
                dialog, profiles = self.open_profile_list()
                self.wait_profile_entries(profiles, ["Alpha2", "Beta"], "the profiles")
                self.select_profile(profiles, "Alpha2")
                press(self.button(dialog, "OK"))
                self.app.wait_closed(dialog)
                listed_mark = f"Listed on {time.strftime('%Y-%m-%d')}"
                row = self.directory_row("gimpsy")
                wait_until("the listing mark to come back from listings.txt",
                           lambda: row.description == listed_mark, 10)
            watch_process(None)
            self.choose_menu_entry("File", "Exit")
            expect(self.process.wait(timeout=15) == 0, "the program did not end with status 0")

    def report_failure(self):
        if self.app is not None:
            log(f"open windows: {self.app.describe_windows()}")
        if self.process is not None:
            log(f"program status: {self.process.poll()}")
        if self.program_log.exists():
            tail = self.program_log.read_bytes()[-4000:].decode("utf-8", "replace")
            log("program output (last lines):\n" + tail)
        keyring_log = self.keyring.log_tail()
        if keyring_log:
            log("the road's keyring" + keyring_log)


class Steps:
    """Numbers and logs the road's steps; a failure names the step."""

    def __init__(self):
        self.number = 0

    def __call__(self, title):
        self.number += 1
        return _Step(self.number, title)


class _Step:
    def __init__(self, number, title):
        self.number = number
        self.title = title

    def __enter__(self):
        self.begun = time.monotonic()
        log(f"step {self.number}: {self.title}")

    def __exit__(self, kind, error, trace):
        if error is None:
            log(f"step {self.number}: ok ({time.monotonic() - self.begun:.2f} s)")
            return False
        if isinstance(error, StepFailed):
            raise StepFailed(f"step {self.number} ({self.title}): {error}") from None
        return False


def walk_road(road_class, description):
    """Parses the command line, walks the road of `road_class` and returns
    the exit status."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--program-dir", required=True, help="the built program folder")
    parser.add_argument("--encoder", required=True, help="the dir.txt encoder of the build")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()

    def stopped(number, _frame):
        raise StepFailed(f"the test was stopped by signal {number}")

    # A stopped test still ends the program and keeps its folder.
    signal.signal(signal.SIGTERM, stopped)
    road = road_class(args.program_dir, args.encoder, args.keep)
    log(f"program folder copied to {road.folder}; forms served on port {road.site.port}")
    failed = False
    try:
        road.walk()
    except StepFailed as failure:
        failed = True
        log(f"FAIL {failure}")
        road.report_failure()
    except Exception:
        failed = True
        log("FAIL with an error in the test itself:\n" + traceback.format_exc())
        road.report_failure()
    finally:
        road.stop()
        if args.keep or failed:
            log(f"temporary folder kept: {road.work}")
        else:
            shutil.rmtree(road.work, ignore_errors=True)
    if not failed:
        log(f"PASS: {description}")
    return 1 if failed else 0


def hold_x_display():
    """Opens a connection to the X display, kept until the road ends; false
    when the display cannot be opened. Xvfb resets itself each time its last
    client leaves, and a client that connects meanwhile is turned away: were
    the display check in main() the only client, the program, started a
    moment after it leaves, could find no display."""
    try:
        xlib = ctypes.CDLL("libX11.so.6")
    except OSError:
        return False
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    return bool(xlib.XOpenDisplay(None))


def main():
    for tool in ("xdotool",):
        if shutil.which(tool) is None:
            print(f"FAIL: {tool} is not installed (scripts/install-deps.sh installs it)")
            return 1
    if (not hold_x_display()
            or subprocess.run(["xdotool", "getdisplaygeometry"],
                              capture_output=True).returncode != 0):
        print(f"FAIL: the X display {os.environ.get('DISPLAY')!r} cannot be used; "
              "run under xvfb-run -a dbus-run-session --")
        return 1
    return walk_road(Road, __doc__.splitlines()[0])


if __name__ == "__main__":
    sys.exit(main())
