#!/usr/bin/env python3
"""Moves the focus with Tab round the running program's widgets, as a
keyboard user does, and checks that each focused widget, and a text area's
label with it, lies whole inside the window.

Usage: screen_fit.py PROGRAM_NAME
Needs the program's window focused on DISPLAY and xdotool."""

import subprocess
import sys

import pyatspi

from atspi_client import fail, focused_objects, main_window, pump, wait_for, widget

FOCUS_ORDER = [("text", "Enter English text:"), ("push button", "Translate"),
               ("text", "Early Modern English text:"), ("push button", "Clear"),
               ("push button", "Copy to Clipboard")]


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.x + box.width, box.y + box.height


def inside(inner, outer):
    return outer[0] <= inner[0] and outer[1] <= inner[1] and inner[2] <= outer[2] and inner[3] <= outer[3]


def main():
    _, window = main_window(sys.argv[1])
    frame = extents(window)
    # Round once, then on to Copy to Clipboard, the last in the column.
    for step in range(2 * len(FOCUS_ORDER) - 1):
        role, name = FOCUS_ORDER[(step + 1) % len(FOCUS_ORDER)]
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        expected = widget(window, role, name)
        if not wait_for(5, lambda: focused_objects(window) == [expected]):
            fail(f"Tab did not bring the focus to the {role} {name!r}")
        pump(0.3)
        seen = [expected]
        if role == "text":
            seen.append(widget(window, "label", name))
        for node in seen:
            if not inside(extents(node), frame):
                fail(f"the {node.getRoleName()} {node.name!r} lies at {extents(node)}, not inside the window "
                     f"at {frame}, while the {role} {name!r} has the focus")
    print("PASS")


if __name__ == "__main__":
    main()
