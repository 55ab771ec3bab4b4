#!/usr/bin/env bash
# Starts the built program in a real X window on a private X server, with
# its own session bus and accessibility bus, and reads its accessibility tree
# over AT-SPI as a screen reader does (accessibility_tree.py); then uses it
# with the keyboard and checks the events and the text a screen reader gets
# (accessibility_events.py), the rendering checked against FILTER's.
# Usage: accessibility_test.sh PROGRAM FILTER
# Needs Xvfb, xdotool, xclip, dbus-run-session, at-spi2-core and python3-pyatspi.
set -euo pipefail

program=$1
filter=$2

source "$(dirname "$0")/session_bus.sh"

source "$(dirname "$0")/session.sh"
need Xvfb xdotool xclip
# Debian's Python, which has the pyatspi package, whatever else is first on PATH.
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed (script/bootstrap installs it)"

start_xvfb
export QT_QPA_PLATFORM=xcb
# Qt exposes its tree on the accessibility bus only when asked; a screen
# reader asks through the bus, and this asks at once.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

start_program "$program"
wait_for 30 find_window || fail "the window did not appear"
xdotool windowfocus --sync "$window"

"$python" "$(dirname "$0")/accessibility_tree.py" "$(basename "$program")" ||
    fail "the accessibility tree is not as a screen reader needs it"
xdotool windowfocus --sync "$window"
"$python" "$(dirname "$0")/accessibility_events.py" "$(basename "$program")" "$filter" "$work" ||
    fail "a screen reader is not told what the program shows"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended on its own"
