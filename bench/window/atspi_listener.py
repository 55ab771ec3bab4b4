#!/usr/bin/env python3
"""An AT-SPI client listening as a screen reader listens: it says on the
session bus that a screen reader runs (so that programs turn their
accessibility on), registers for every object, window and focus event, and
counts what arrives. Prints "listening" once registered; on SIGTERM prints
the number of events and the characters of text they carried, and ends.

Usage: atspi_listener.py
Needs a session bus with the accessibility bus (at-spi2-core) and
python3-pyatspi."""

import signal
import sys

import pyatspi
from gi.repository import Gio, GLib

received = {"events": 0, "characters": 0}


def count(event):
    received["events"] += 1
    if isinstance(event.any_data, str):
        received["characters"] += len(event.any_data)


def stop(*_):
    print(f"{received['events']} events, {received['characters']} characters of text", flush=True)
    pyatspi.Registry.stop()


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, -1)
    pyatspi.Registry.registerEventListener(count, "object:", "window:", "focus:")
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, stop)
    print("listening", flush=True)
    pyatspi.Registry.start()


if __name__ == "__main__":
    sys.exit(main())
