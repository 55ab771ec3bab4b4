#!/usr/bin/env bash
# Uses the built program in a real X window made 400 pixels wide, narrower
# than its text areas: types into the input area and checks after every key
# that the caret is on the screen, inside the window and clear of its scroll
# bars (narrow_window.py, over AT-SPI); opens the context menu with
# Shift+F10. Leaves a screenshot of the window.
# Usage: narrow_window_test.sh PROGRAM SCREENSHOT.png
# Needs Xvfb, xdotool, ImageMagick's import, dbus-run-session, at-spi2-core
# and python3-pyatspi.
set -euo pipefail

program=$1
screenshot=$2

source "$(dirname "$0")/session_bus.sh"

source "$(dirname "$0")/session.sh"
need Xvfb xdotool import
keep_failure_screenshot "$screenshot"
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

start_xvfb
start_program "$program"
wait_for 30 find_window || fail "the window did not appear"
xdotool windowsize --sync "$window" 400 600
narrow() { [[ $(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p') == 400x600 ]]; }
wait_for 10 narrow || fail "the window did not become 400 pixels wide"
xdotool windowfocus --sync "$window"
/usr/bin/python3 "$(dirname "$0")/narrow_window.py" "$(basename "$program")" ||
    fail "the caret left the screen, or Shift+F10 did not open the menu"
import -window "$window" "$screenshot" || fail "could not save the screenshot"
echo "screenshot: $screenshot"
echo PASS
