#!/usr/bin/env bash
# Runs a Qt program with its screen reader support active, as a screen
# reader finds it: on a private X server (xcb), with its own session bus and
# the accessibility bus that at-spi2-core starts on it.
# Usage: on_accessibility_bus.sh PROGRAM [ARGUMENT...]
# Needs Xvfb, dbus-run-session (with dbus-send) and at-spi2-core.
set -euo pipefail

source "$(dirname "$0")/session_bus.sh"

source "$(dirname "$0")/session.sh"
need Xvfb dbus-send

start_xvfb
# The accessibility bus, started as a screen reader starts it, by asking for
# its address.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null ||
    fail "the accessibility bus did not start (at-spi2-core)"
export QT_QPA_PLATFORM=xcb
# Qt turns its accessibility bridge on when asked through the bus, as a
# screen reader asks; this asks at once.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$@"
