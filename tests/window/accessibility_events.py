#!/usr/bin/env python3
"""Uses the running program with the keyboard, as a screen reader user does,
and checks what a screen reader is told over AT-SPI:
- every change of a text area's content is an event: typing, Backspace,
  Ctrl+Backspace, Cut, paste, undo of typing and of a deletion, Translate,
  Translate again, undo and redo of it, and Clear each send exactly the text
  removed and the text inserted, in offsets of the text, then the caret;
- a description change, if any is sent, carries the description;
- Translate and Clear, pressed where the focus is on their button, are
  each told as one notification naming each changed area and how much it
  holds; typing, undo and redo, heard where they happen, are not;
- one object at a time claims the focus, the one that has it;
- the accessible text of each area is its text exactly, at 1 KiB and at
  16 MiB: what was pasted, and the filter's rendering of it, with lines,
  words and sentences at offsets that agree with that text.

Usage: accessibility_events.py PROGRAM_NAME FILTER WORK_DIRECTORY
Needs the program's window focused on DISPLAY, xdotool and xclip.
Exit status 0 when every check holds; 1 with a message naming the first that
does not."""

import subprocess
import sys
import time

import pyatspi

from atspi_client import event_log, fail, focused_objects, main_window, pump, wait_for, widget

GREETING = "Hello, my friend! How are you?"
MORE = " Farewell."


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "30", *names], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "10", text], check=True)


def expect(events, wanted, what):
    if events != wanted:
        fail(f"{what}: the events were\n  {events}\nnot\n  {wanted}")


def without_carets(events):
    return [event for event in events if event[1] != "caret"]


def check_changes(events, area, removed, inserted, what, at=0, caret_moved=True):
    """`removed` was replaced with `inserted` at offset `at` of the area's
    text, told as one removal and one insertion, followed by the caret if it
    moved."""
    wanted = []
    if removed:
        wanted.append((area, "removed", at, len(removed), removed))
    if inserted:
        wanted.append((area, "inserted", at, len(inserted), inserted))
    mine = [event for event in events if event[0] == area]
    expect(without_carets(mine), wanted, what)
    if caret_moved and (not mine or mine[-1][1] != "caret"):
        fail(f"{what}: no caret event after the change: {mine}")


def check_notices(events, wanted, what):
    """The notifications among `events` are exactly `wanted`."""
    expect([event[4] for event in events if event[0] == "notice"], wanted, what)


def holds(name, text):
    return f"{name} {len(text)} characters" if text else f"{name} Empty"


def check_focus(window, expected, what):
    def only_expected():
        focused = focused_objects(window)
        return focused if focused == [expected] else None
    if not wait_for(5, only_expected):
        fail(f"{what}: the focused objects are {[(n.getRoleName(), n.name) for n in focused_objects(window)]}, "
             f"not only the {expected.getRoleName()} {expected.name!r}")


def text_of(area):
    text = area.queryText()
    started = time.monotonic()
    whole = text.getText(0, -1)
    print(f"read {len(whole)} characters in {time.monotonic() - started:.2f} s")
    return whole


def check_offsets_agree(area, whole, what):
    """Every kind of boundary, at offsets through the text, gives the text
    that the offsets it reports cut from the whole."""
    text = area.queryText()
    if text.characterCount != len(whole):
        fail(f"{what}: {text.characterCount} characters, not {len(whole)}")
    step = max(1, len(whole) // 97)
    for boundary in (pyatspi.TEXT_BOUNDARY_CHAR, pyatspi.TEXT_BOUNDARY_WORD_START,
                     pyatspi.TEXT_BOUNDARY_SENTENCE_START, pyatspi.TEXT_BOUNDARY_LINE_START):
        for offset in range(0, len(whole), step):
            got, start, end = text.getTextAtOffset(offset, boundary)
            if got != whole[start:end] or not start <= offset <= max(end, start):
                fail(f"{what}: boundary {boundary} at {offset} gave {got[:80]!r} for {start}..{end}")
            if boundary == pyatspi.TEXT_BOUNDARY_LINE_START and "\n" in got:
                fail(f"{what}: the line at {offset} holds a line break")


def render(filter_program, text):
    return subprocess.run([filter_program], input=text.encode(), capture_output=True,
                          check=True).stdout.decode().rstrip("\n")


def paste_and_translate(window, input_area, output_area, translate, text, rendering, work, what):
    path = f"{work}/{what}.txt"
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)
    subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i", path],
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    pump(0.5)
    input_area.queryComponent().grabFocus()
    check_focus(window, input_area, what)
    keys("ctrl+a", "ctrl+v")
    if not wait_for(60, lambda: input_area.queryText().characterCount == len(text)):
        fail(f"{what}: the paste did not arrive ({input_area.queryText().characterCount} characters)")
    translate.queryAction().doAction(0)
    if not wait_for(60, lambda: output_area.queryText().characterCount == len(rendering)):
        fail(f"{what}: the rendering did not arrive ({output_area.queryText().characterCount} characters, "
             f"not {len(rendering)})")
    if text_of(input_area) != text:
        fail(f"{what}: the input's accessible text is not what was pasted")
    if text_of(output_area) != rendering:
        fail(f"{what}: the output's accessible text is not the filter's rendering")
    check_offsets_agree(output_area, rendering, f"{what}, the output")


def main():
    name, filter_program, work = sys.argv[1:4]
    # A whole book's text takes longer than the default of 0.8 s to come
    # over the bus.
    pyatspi.setTimeout(60000, 60000)
    _, window = main_window(name)
    input_area = widget(window, "text", "Enter English text:")
    output_area = widget(window, "text", "Early Modern English text:")
    translate = widget(window, "push button", "Translate")
    clear = widget(window, "push button", "Clear")
    rendering, more_rendering = render(filter_program, GREETING), render(filter_program, GREETING + MORE)
    log = event_log({input_area: "input", output_area: "output"})
    check_focus(window, input_area, "at start")

    type_text(GREETING)
    typed = without_carets(log.take())
    if "".join(event[4] for event in typed) != GREETING or any(
            event[:3] != ("input", "inserted", i) for i, event in enumerate(typed)):
        fail(f"typing: the events were {typed}")

    # Deletions carry what they deleted: each key, then undo, and the text is
    # the greeting again.
    you = GREETING.index("you")
    keys("BackSpace")
    check_changes(log.take(), "input", "?", "", "Backspace", at=len(GREETING) - 1)
    type_text("?")
    log.take()
    keys("Left", "ctrl+BackSpace")
    check_changes(log.take(), "input", "you", "", "Ctrl+Backspace", at=you)
    keys("ctrl+z")
    check_changes(log.take(), "input", "", "you", "undo of Ctrl+Backspace", at=you)
    keys("End")
    type_text("Adieu")
    log.take()
    # The "?" typed back and "Adieu" are one step of typing.
    keys("ctrl+z")
    check_changes(log.take(), "input", "?Adieu", "", "undo of typing", at=len(GREETING) - 1)
    type_text("?")
    log.take()
    keys("shift+Left", "shift+Left", "shift+Left", "shift+Left", "ctrl+x")
    # The caret stays where the selection started.
    check_changes(log.take(), "input", "you?", "", "Cut", at=you, caret_moved=False)
    keys("ctrl+v")
    check_changes(log.take(), "input", "", "you?", "paste", at=you)

    keys("Tab")
    check_focus(window, translate, "Tab to Translate")
    keys("space")
    events = log.take()
    check_changes(events, "output", "", rendering, "Translate")
    check_notices(events, [holds(output_area.name, rendering)], "Translate")

    keys("shift+Tab", "ctrl+End")
    check_focus(window, input_area, "back to the input")
    type_text(MORE)
    check_notices(log.take(), [], "typing")
    keys("Tab", "space")
    events = log.take()
    check_changes(events, "output", rendering, more_rendering, "Translate again")
    check_notices(events, [holds(output_area.name, more_rendering)], "Translate again")

    keys("Tab")
    check_focus(window, output_area, "Tab to the output")
    log.take()
    keys("ctrl+z")
    events = log.take()
    check_changes(events, "output", more_rendering, rendering, "undo of Translate")
    check_notices(events, [], "undo of Translate")
    keys("ctrl+shift+z")
    events = log.take()
    check_changes(events, "output", rendering, more_rendering, "redo of Translate")
    check_notices(events, [], "redo of Translate")

    keys("Tab")
    check_focus(window, clear, "Tab to Clear")
    keys("space")
    events = log.take()
    check_changes(events, "input", GREETING + MORE, "", "Clear, the input")
    check_changes(events, "output", more_rendering, "", "Clear, the output")
    check_notices(events, [f"{holds(input_area.name, '')}. {holds(output_area.name, '')}"], "Clear")

    sentence = "Hello, my friend! How are you? I don't know what you are doing in the old house. "
    for what, size in (("1 KiB", 1024), ("16 MiB", 16 * 1024 * 1024)):
        # Lines of about 2,000 characters, cut at the size.
        line = (sentence * 25).rstrip() + "\n"
        text = (line * (size // len(line) + 1))[:size]
        paste_and_translate(window, input_area, output_area, translate, text, render(filter_program, text),
                            work, what)
        log.take()

    # The book typed into at its end, and a key deleted.
    input_area.queryComponent().grabFocus()
    check_focus(window, input_area, "back to the book")
    keys("ctrl+End")
    log.take()
    type_text(MORE)
    typed = without_carets(log.take())
    if [event[2] for event in typed] != list(range(len(text), len(text) + len(MORE))) or \
            "".join(event[4] for event in typed) != MORE:
        fail(f"typing after the book: the events were {typed}")
    keys("BackSpace")
    check_changes(log.take(), "input", MORE[-1], "", "Backspace after the book", at=len(text) + len(MORE) - 1)
    if log.descriptions_without_text:
        fail(f"description changes came without the description: {log.descriptions_without_text}")
    print("PASS")


if __name__ == "__main__":
    main()
