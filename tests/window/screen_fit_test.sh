#!/usr/bin/env bash
# Opens the built program on a screen of the given size at the given scale
# factor, on a private X server, and checks that the window fits the screen
# and that every widget, reached with Tab, is seen whole in it
# (screen_fit.py, over AT-SPI). Leaves a screenshot of the screen, with the
# focus on the last button.
# Usage: screen_fit_test.sh PROGRAM WIDTHxHEIGHT SCALE SCREENSHOT.png
# Needs Xvfb, xdotool, ImageMagick's import, dbus-run-session, at-spi2-core
# and python3-pyatspi.
set -euo pipefail

program=$1
screen=$2
export QT_SCALE_FACTOR=$3
screenshot=$4

source "$(dirname "$0")/session_bus.sh"

source "$(dirname "$0")/session.sh"
need Xvfb xdotool import
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

start_xvfb "$screen"
start_program "$program"
wait_for 30 find_window || fail "the window did not appear"
eval "$(xdotool getwindowgeometry --shell "$window")"
((X >= 0 && Y >= 0 && X + WIDTH <= ${screen%x*} && Y + HEIGHT <= ${screen#*x})) ||
    fail "the window lies at ${X},${Y} at ${WIDTH}x${HEIGHT}, beyond the ${screen} screen"
echo "the window is ${WIDTH}x${HEIGHT} at ${X},${Y}"
xdotool windowfocus --sync "$window"
/usr/bin/python3 "$(dirname "$0")/screen_fit.py" "$(basename "$program")" ||
    fail "a widget cannot be reached or seen"
import -window root "$screenshot" || fail "could not save the screenshot"
echo PASS
