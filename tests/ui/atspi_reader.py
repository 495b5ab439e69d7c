#!/usr/bin/python3
"""A screen reader's view of the program, through the AT-SPI client library.

  atspi_reader.py tree             the program's objects as one JSON document
  atspi_reader.py press NAME       activates the push button of that name; prints whether it took
  atspi_reader.py events SECONDS [STOP]
                                   prints "ready", then each focus change and caret move as a JSON
                                   line, until the file STOP appears, or for that long at most
"""

import json
import os
import sys

import pyatspi
from gi.repository import GLib

APPLICATION = "Calvera"
MAX_OBJECTS = 4000


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == APPLICATION:
            return app
    return None


def text_of(acc):
    try:
        text = acc.queryText()
    except NotImplementedError:
        return None, None
    return text.getText(0, -1), text.caretOffset


def character_lefts(acc, count):
    """The left edges of the first characters, as a magnifier finds them."""
    text = acc.queryText()
    return [text.getCharacterExtents(i, pyatspi.DESKTOP_COORDS)[0] for i in range(min(count, text.characterCount))]


def describe(acc, budget):
    if budget[0] <= 0:
        return None
    budget[0] -= 1
    states = acc.getState()
    node = {
        "role": acc.getRoleName(),
        "name": acc.name,
        "focused": states.contains(pyatspi.STATE_FOCUSED),
        "enabled": states.contains(pyatspi.STATE_ENABLED),
        "checked": states.contains(pyatspi.STATE_CHECKED),
    }
    role = acc.getRole()
    if role == pyatspi.ROLE_TABLE:
        table = acc.queryTable()
        node["rows"] = table.nRows
        node["columns"] = table.nColumns
        corner = table.getAccessibleAt(table.nRows - 1, table.nColumns - 1) if table.nRows and table.nColumns else None
        node["last_cell"] = corner.getRoleName() if corner is not None else None
    elif role == pyatspi.ROLE_TABLE_CELL:
        cell = acc.queryTableCell()
        _, row, column = cell.get_position()
        node["position"] = [row, column]
    elif role == pyatspi.ROLE_LINK:
        node["uri"] = acc.queryHyperlink().getURI(0)
    text, caret = text_of(acc)
    if text is not None:
        node["text"] = text
        node["caret"] = caret
        node["lefts"] = character_lefts(acc, 3)
    children = []
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            described = describe(child, budget)
            if described is not None:
                children.append(described)
    node["children"] = children
    return node


def find_button(acc, name):
    if acc.getRole() == pyatspi.ROLE_PUSH_BUTTON and acc.name == name:
        return acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        found = find_button(child, name) if child is not None else None
        if found is not None:
            return found
    return None


def tree():
    app = application()
    print(json.dumps({"application": describe(app, [MAX_OBJECTS]) if app else None}))


def press(name):
    app = application()
    button = find_button(app, name) if app else None
    pressed = False
    if button is not None:
        pressed = bool(button.queryAction().doAction(0))
    print(json.dumps({"found": button is not None, "pressed": pressed}))


def events(seconds, stop_file=None):
    def report(event):
        source = event.source
        line = {"type": event.type, "detail1": event.detail1}
        try:
            line["role"] = source.getRoleName()
            line["name"] = source.name
            text, _ = text_of(source)
            if text is not None:
                line["text"] = text
        except Exception as error:  # the object may be gone by the time it is asked
            line["error"] = str(error)
        print(json.dumps(line), flush=True)

    pyatspi.Registry.registerEventListener(report, "object:state-changed:focused", "object:text-caret-moved")

    def ready():
        print("ready", flush=True)
        return False

    # The test says when it has seen enough: a loaded machine may take long over the steps.
    def stop_asked():
        if stop_file and os.path.exists(stop_file):
            pyatspi.Registry.stop()
            return False
        return True

    GLib.timeout_add(300, ready)
    GLib.timeout_add(100, stop_asked)
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop() or False)
    pyatspi.Registry.start()


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "tree":
        tree()
    elif len(sys.argv) >= 3 and sys.argv[1] == "press":
        press(sys.argv[2])
    elif len(sys.argv) >= 3 and sys.argv[1] == "events":
        events(float(sys.argv[2]), sys.argv[3] if len(sys.argv) >= 4 else None)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
