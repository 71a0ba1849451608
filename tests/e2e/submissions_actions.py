"""The "Submissions" window as the end-to-end tests use it over AT-SPI: the
texts of its rows, and the export through the file chooser GTK shows (no
portal runs in the tests), read back by Python's csv module."""

import csv

from atspi_driver import find_all, find_one, press, set_text, text_of, wait_until

# The export's header row.
CSV_HEADER = ["profile", "directory", "address", "sent", "listing state", "listing page",
              "verified", "rel", "note", "check verdict"]


def table_rows(table):
    """The texts of each row the table shows (not its header): its labels and
    its text boxes, in cell order."""
    listing = wait_until("the table's rows", lambda: next(iter(find_all(table, "list")), None), 10)
    rows = []
    for row in find_all(listing, "table row"):
        texts = []
        for cell in find_all(row):
            if cell.getRoleName() in ("label", "text"):
                texts.append(text_of(cell))
        rows.append(texts[::-1])  # find_all walks the last child first
    return rows


def export_rows(app, window, path):
    """Presses "Export...", saves to `path` through the file chooser and gives
    the records a CSV reader reads from it."""
    press(wait_until('the button "Export..."',
                     lambda: find_one(window, "push button", "Export..."), 10))
    chooser = app.wait_window("Export")
    name = wait_until('the chooser\'s box "Name:"', lambda: find_one(chooser, "text", "Name:"), 10)
    if text_of(name) != "submissions.csv":
        raise AssertionError(f"the name offered is {text_of(name)!r}")
    set_text(name, str(path))
    # GTK names the button by its mnemonic and its text: "_Save Save".
    save = wait_until('the button "Save"', lambda: next(
        (b for b in find_all(chooser, "push button") if b.name.split()[-1:] == ["Save"]), None),
        10)
    press(save)
    wait_until(f"{path} to be written", path.exists, 10)
    wait_until("the chooser to close", lambda: app.window("Export") is None, 10)
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))
