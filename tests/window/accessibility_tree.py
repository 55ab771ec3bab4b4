#!/usr/bin/env python3
"""Reads the running program's accessibility tree over AT-SPI, as a screen
reader does, prints it, and checks what a blind user relies on: the window's
title, the names and roles of the seven widgets, each text area labelled by
its label, the focus in the input at start, and a box's text.

Usage: accessibility_tree.py PROGRAM_NAME
Exit status 0 when every check holds; 1 with a message naming the first that
does not."""

import sys

import pyatspi

from atspi_client import descendants, fail, main_window, wait_for

# The seven widgets in column order: role and name.
WIDGETS = [
    ("label", "Enter English text:"),
    ("text", "Enter English text:"),
    ("push button", "Translate"),
    ("label", "Early Modern English text:"),
    ("text", "Early Modern English text:"),
    ("push button", "Clear"),
    ("push button", "Copy to Clipboard"),
]


def dump(node, depth=0):
    states = node.getState()
    extra = " focused" if states.contains(pyatspi.STATE_FOCUSED) else ""
    print(f"{'  ' * depth}[{node.getRoleName()}] {node.name!r}{extra}")
    for child in node:
        if child is not None:
            dump(child, depth + 1)


def labelled_by(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return [relation.getTarget(i) for i in range(relation.getNTargets())]
    return []


def main():
    app, window = main_window(sys.argv[1])
    dump(app)

    wanted = set(WIDGETS)
    widgets = [node for node in descendants(window) if (node.getRoleName(), node.name) in wanted]
    seen = [(node.getRoleName(), node.name) for node in widgets]
    if seen != WIDGETS:
        fail(f"the named widgets are {seen}, not {WIDGETS}")
    unnamed_texts = [node for node in descendants(window) if node.getRoleName() == "text" and not node.name]
    if unnamed_texts:
        fail(f"{len(unnamed_texts)} text object(s) without a name")

    labels = {node.name: node for node in widgets if node.getRoleName() == "label"}
    for area in (node for node in widgets if node.getRoleName() == "text"):
        targets = labelled_by(area)
        if len(targets) != 1 or targets[0].getRoleName() != "label" or targets[0].name != area.name:
            fail(f"the text area {area.name!r} is labelled by {[t.name for t in targets]}, "
                 f"not by its label {labels[area.name].name!r}")

    input_area = widgets[1]
    if not wait_for(10, lambda: input_area.getState().contains(pyatspi.STATE_FOCUSED)):
        fail("the input area does not have the focus at start")

    # Translate with nothing to translate, pressed through the screen
    # reader's action: the warning box and its text must be read out.
    translate = widgets[2]
    translate.queryAction().doAction(0)

    def open_box():
        return next((child for child in app if child is not None and child.name == "Input Error"), None)

    box = wait_for(10, open_box)
    if box is None:
        fail("pressing Translate on an empty input showed no \"Input Error\" box")
    dump(box)
    texts = [node.name for node in descendants(box)]
    if "Please enter text to translate." not in texts:
        fail(f"the box does not expose its message; it shows {texts}")
    ok = next((node for node in descendants(box)
               if node.getRoleName() == "push button" and node.name == "OK"), None)
    if ok is None:
        fail("the box has no OK button")
    ok.queryAction().doAction(0)
    if not wait_for(10, lambda: open_box() is None):
        fail("the box did not close on OK")
    print("PASS")


if __name__ == "__main__":
    main()
