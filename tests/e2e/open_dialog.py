#!/usr/bin/python3
"""The name field of the running varnel's Open dialog, read through AT-SPI
(pyatspi) and typed into with real X input (xdotool).

    open_dialog.py enter TEXT
        waits until the field has the keyboard, types TEXT into it, waits
        until the field holds the whole of TEXT, then presses Return
    open_dialog.py field TEXT
        waits until the field holds TEXT

The field is the editable text of the dialog named Открыть. Keys typed
before it has the focus go elsewhere, and Return pressed before the field
holds every typed key opens a part of the path: so each step waits for
what the program shows, not for a time. The whole of it has
VARNEL_DIALOG_TIMEOUT seconds (60 by default). It exits 0 once done; else
it prints what the field held last and exits 1.
"""
import os
import subprocess
import sys
import time

import pyatspi

CAPTION = "Открыть"
# Rows of files: many nodes, none of them the name field.
SKIPPED_ROLES = {"list", "list box", "table", "tree", "tree table"}


def dialog():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.name != "varnel":
            continue
        for j in range(app.childCount):
            window = app.getChildAtIndex(j)
            if window is not None and window.name == CAPTION:
                return window
    return None


def name_field(node, focused, depth=0):
    """The editable text below node (the only one the dialog has), with
    focused: only while it has the focus; else None."""
    if node.getRoleName() in SKIPPED_ROLES or depth > 12:
        return None
    state = node.getState()
    if state.contains(pyatspi.STATE_EDITABLE) and (not focused or state.contains(pyatspi.STATE_FOCUSED)):
        try:
            node.queryText()
            return node
        except NotImplementedError:
            pass
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            found = name_field(child, focused, depth + 1)
            if found is not None:
                return found
    return None


def text_of(node):
    return node.queryText().getText(0, -1)


class Field:
    def __init__(self, deadline):
        self.deadline = deadline
        self.last = "no Open dialog"

    def wait(self, holds, field=None, focused=False):
        """The name field once holds(its text) is true; else None. Without
        a field given, the dialog's (with focused, once it has the focus)."""
        while time.monotonic() < self.deadline:
            try:
                found = field
                if found is None:
                    window = dialog()
                    found = name_field(window, focused) if window is not None else None
                    if found is None:
                        self.last = ("no focused name field" if focused else "no name field") \
                            if window is not None else "no Open dialog"
                if found is not None:
                    text = text_of(found)
                    self.last = "the field holds %r" % text
                    if holds(text):
                        return found
            except Exception as error:  # the tree changing under the walk
                self.last = "walk failed: %s" % error
            time.sleep(0.05)
        return None


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("enter", "field"):
        print(__doc__, file=sys.stderr)
        return 2
    what, wanted = sys.argv[1], sys.argv[2]
    field = Field(time.monotonic() + float(os.environ.get("VARNEL_DIALOG_TIMEOUT", "60")))
    if what == "field":
        if field.wait(lambda text: text == wanted) is None:
            print("the name field never held %r: %s" % (wanted, field.last))
            return 1
        return 0
    # The field has the keyboard, and holds nothing that the typing would
    # add to (the dialog starts with it empty).
    name = field.wait(lambda text: text == "", focused=True)
    if name is None:
        print("the name field did not take the keyboard empty: %s" % field.last)
        return 1
    xdotool("type", "--delay", "5", wanted)
    # The same field, focused or not: the keys typed reach it even while
    # the window system has the dialog inactive for a moment.
    if field.wait(lambda text: text == wanted, name) is None:
        print("the name field never held the typed %r: %s" % (wanted, field.last))
        return 1
    xdotool("key", "Return")
    return 0


if __name__ == "__main__":
    sys.exit(main())
