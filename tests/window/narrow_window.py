#!/usr/bin/env python3
"""Types into the running program's input area, a key at a time, as a
keyboard user does in a window narrower than the area, and checks after
every key that the caret lies inside the window and clear of its scroll
bars: typing past the area's right edge and on over several lines, Return,
Home, End, Ctrl+Home, Ctrl+End and Backspace; then the same in the output
area after Translate. Then Shift+F10 must open the area's context menu, and
Escape close it.

Usage: narrow_window.py PROGRAM_NAME
Needs the program's window focused on DISPLAY and xdotool."""

import subprocess
import sys

import pyatspi

from atspi_client import descendants, fail, main_window, pump, wait_for, widget

WORDS = "Thou art welcome, my good fellow; what news from the old house by the river? "


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.x + box.width, box.y + box.height


def inside(inner, outer):
    return outer[0] <= inner[0] and outer[1] <= inner[1] and inner[2] <= outer[2] and inner[3] <= outer[3]


def overlaps(one, other):
    return one[0] < other[2] and other[0] < one[2] and one[1] < other[3] and other[1] < one[3]


def caret_box(area):
    """The caret: one pixel wide at the left edge of the character after it."""
    text = area.queryText()
    x, y, _, height = text.getCharacterExtents(text.caretOffset, pyatspi.DESKTOP_COORDS)
    return x, y, x + 1, y + height


def check_caret(window, area, what):
    frame = extents(window)
    # The column's scroll bars, where the window shows them.
    bars = [extents(node) for node in descendants(window)
            if node.getRoleName() == "scroll bar" and node.getState().contains(pyatspi.STATE_SHOWING)
            and inside(extents(node), frame)]
    caret = caret_box(area)
    if not inside(caret, frame) or any(overlaps(caret, bar) for bar in bars):
        fail(f"{what}: the caret is at {caret}, the window at {frame}, its scroll bars at {bars}")


def key(window, area, name, what, offset=None):
    subprocess.run(["xdotool", "key", name], check=True)
    if offset is not None and not wait_for(5, lambda: area.queryText().caretOffset == offset):
        fail(f"{what}: the caret is at {area.queryText().caretOffset}, not {offset}")
    pump(0.1)
    check_caret(window, area, what)


def main():
    _, window = main_window(sys.argv[1])
    input_area = widget(window, "text", "Enter English text:")
    output_area = widget(window, "text", "Early Modern English text:")
    typed = 0
    for line in range(3):
        for character in WORDS:
            subprocess.run(["xdotool", "type", "--delay", "0", character], check=True)
            typed += 1
            if not wait_for(5, lambda: input_area.queryText().caretOffset == typed):
                fail(f"typing: the caret is at {input_area.queryText().caretOffset}, not {typed}")
            check_caret(window, input_area, f"typing {typed} characters")
        key(window, input_area, "Return", "Return", typed + 1)
        typed += 1
    for name in ("Home", "End", "ctrl+Home", "ctrl+End", "BackSpace", "Up", "Up", "Left"):
        key(window, input_area, name, name)

    # Translate, then the output area's caret.
    subprocess.run(["xdotool", "key", "Tab", "space", "Tab"], check=True)
    if not wait_for(5, lambda: output_area.getState().contains(pyatspi.STATE_FOCUSED)):
        fail("Tab did not bring the focus to the output area")
    pump(0.3)
    check_caret(window, output_area, "the output area, focused")
    for name in ("ctrl+Home", "Down", "Down", "End", "ctrl+End", "Home"):
        key(window, output_area, name, f"{name} in the output")

    # The context menu from the keyboard, where there is no Menu key: its
    # first item takes the focus on Down.
    focused = []
    pyatspi.Registry.registerEventListener(
        lambda event: focused.append((event.source.getRoleName(), event.source.name)) if event.detail1 else None,
        "object:state-changed:focused")
    subprocess.run(["xdotool", "key", "shift+F10", "Down"], check=True)
    undo = wait_for(5, lambda: next((name for role, name in focused if role == "menu item"), None))
    if undo is None or not undo.startswith("Undo"):
        fail(f"Shift+F10 and Down focused {focused}, not the text area's menu and its first item, Undo")
    subprocess.run(["xdotool", "key", "Escape"], check=True)
    if not wait_for(5, lambda: output_area.getState().contains(pyatspi.STATE_FOCUSED)):
        fail("Escape did not close the context menu and give the focus back to the area")
    print("PASS")


if __name__ == "__main__":
    main()
