"""What the window tests share when they read the running program over AT-SPI
as a screen reader does: finding it, waiting, walking its tree, recording
its events, and failing with a message."""

import sys
import time

import pyatspi
from gi.repository import GLib

TITLE = "Quillthorn | Velmorrow Productions, Oskavel LLC"


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def pump(seconds=0.0):
    """Delivers the events that have arrived, for at least `seconds`."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= deadline:
            return
        time.sleep(0.02)


def wait_for(seconds, probe):
    """Calls probe every tenth of a second, delivering events between calls,
    until it returns something."""
    deadline = time.monotonic() + seconds
    while True:
        found = probe()
        if found or time.monotonic() > deadline:
            return found
        pump(0.1)


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def frame_named(app, title):
    return next((child for child in app if child is not None and child.getRoleName() == "frame"
                 and child.name == title), None)


def main_window(name):
    """The program's application and its window, once both are on the bus."""
    app = wait_for(30, lambda: application(name))
    if app is None:
        fail(f"no application named {name!r} on the accessibility bus")
    window = wait_for(10, lambda: frame_named(app, TITLE))
    if window is None:
        fail(f"no frame titled {TITLE!r}; the application shows: {[child.name for child in app]}")
    return app, window


def widget(window, role, name):
    found = next((node for node in descendants(window) if node.getRoleName() == role and node.name == name), None)
    if found is None:
        fail(f"no {role} named {name!r}")
    return found


def focused_objects(window):
    return [node for node in descendants(window) if node.getState().contains(pyatspi.STATE_FOCUSED)]


class event_log:
    """Records the text and caret events of the objects that `names` maps
    (object to a short name), as (short name, kind, offset, length, text),
    and each notification shown, as ("notice", "shown", 0, 0, its name).
    Each description change that comes without the new description, as
    Orca cannot read it, is kept apart in `descriptions_without_text`."""

    def __init__(self, names):
        self.names = names
        self.events = []
        self.descriptions_without_text = []
        pyatspi.Registry.registerEventListener(self._record, "object:text-changed:insert",
                                               "object:text-changed:delete", "object:text-caret-moved",
                                               "object:state-changed:showing",
                                               "object:property-change:accessible-description")

    def _record(self, event):
        if event.type == "object:state-changed:showing":
            if event.detail1 and event.source.getRoleName() == "notification":
                self.events.append(("notice", "shown", 0, 0, event.source.name))
            return
        if event.type == "object:property-change:accessible-description":
            if not isinstance(event.any_data, str):
                self.descriptions_without_text.append(event.source.name)
            return
        for node, short in self.names.items():
            if event.source == node:
                kind = {"object:text-changed:insert": "inserted", "object:text-changed:delete": "removed",
                        "object:text-caret-moved": "caret"}[event.type]
                text = event.any_data if isinstance(event.any_data, str) else ""
                self.events.append((short, kind, event.detail1, event.detail2 if kind != "caret" else 0, text))

    def take(self, settle=0.5):
        """The events recorded so far, once none has come for `settle` s."""
        seen = -1
        while seen != len(self.events):
            seen = len(self.events)
            pump(settle)
        taken, self.events = self.events, []
        return taken
