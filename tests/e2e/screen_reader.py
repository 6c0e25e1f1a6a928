#!/usr/bin/python3
"""A screen reader's look at the running varnel, through AT-SPI (pyatspi).

    screen_reader.py label NAME
        waits until the program's tree holds a label named NAME
    screen_reader.py focused TEXT
        waits until a focused text field in the tree holds TEXT
    screen_reader.py button NAME
        waits until the tree holds a push button named NAME, and prints
        the middle of it on the screen as "centre: X Y"

Each walks the whole tree of the application named varnel from the
desktop down, again and again until it finds what it looks for or the
time (VARNEL_READER_TIMEOUT seconds, 40 by default) is up. It prints
what it found, one field a line, and exits 0; else it prints what it saw
last and exits 1.
"""
import os
import sys
import time

import pyatspi


def varnel():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "varnel":
            return app
    return None


def walk(node, depth=0):
    yield node
    if depth > 8:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1)


def find_label(app, name):
    for node in walk(app):
        if node.name == name and node.getRoleName() in ("label", "static"):
            return {"role": node.getRoleName(), "name": node.name}
    return None


def find_focused(app, wanted):
    for node in walk(app):
        if not node.getState().contains(pyatspi.STATE_FOCUSED):
            continue
        text = text_of(node)
        if text is None:
            continue
        found = {"role": node.getRoleName(), "name": node.name, "text": text,
                 "description": node.description}
        if text == wanted:
            return found
        find_focused.last = found
    return None


find_focused.last = None


def find_button(app, name):
    for node in walk(app):
        if node.name == name and node.getRoleName() in ("push button", "button"):
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if box.width > 0 and box.height > 0:
                return {"role": node.getRoleName(), "name": node.name,
                        "centre": "%d %d" % (box.x + box.width // 2, box.y + box.height // 2)}
    return None


def main():
    finders = {"label": find_label, "focused": find_focused, "button": find_button}
    if len(sys.argv) != 3 or sys.argv[1] not in finders:
        print(__doc__, file=sys.stderr)
        return 2
    what, wanted = sys.argv[1], sys.argv[2]
    deadline = time.monotonic() + float(os.environ.get("VARNEL_READER_TIMEOUT", "40"))
    app = None
    while time.monotonic() < deadline:
        try:
            app = varnel()
            found = None
            if app is not None:
                found = finders[what](app, wanted)
        except Exception as error:  # the tree changing under the walk
            print("walk failed: %s" % error, file=sys.stderr)
            found = None
        if found is not None:
            for key, value in found.items():
                print("%s: %s" % (key, value))
            return 0
        time.sleep(0.2)
    print("no varnel application" if app is None else "not found; last focused: %s" % find_focused.last)
    return 1


if __name__ == "__main__":
    sys.exit(main())
