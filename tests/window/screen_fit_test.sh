#!/usr/bin/env bash
# Opens the built program on a screen of the given size at the given scale
# factor, on a private X server, and checks that the window, with its frame
# if a window manager frames it, fits the screen and that every widget,
# reached with Tab, is seen whole in it (screen_fit.py, over AT-SPI). Leaves
# a screenshot of the screen, with the focus on the last button.
# Usage: screen_fit_test.sh PROGRAM WIDTHxHEIGHT SCALE SCREENSHOT.png [framed]
# With "framed", the xfwm4 window manager frames the window with a title bar
# and borders.
# Needs Xvfb, xdotool, xwininfo, xprop, ImageMagick's import,
# dbus-run-session, at-spi2-core, python3-pyatspi and, framed, xfwm4.
set -euo pipefail

program=$1
screen=$2
export QT_SCALE_FACTOR=$3
screenshot=$4
framed=${5:-}

source "$(dirname "$0")/session_bus.sh"

source "$(dirname "$0")/session.sh"
need Xvfb xdotool xwininfo xprop import
[[ -z $framed ]] || need xfwm4
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

start_xvfb "$screen"
[[ -z $framed ]] || start_window_manager
start_program "$program"
wait_for 30 find_window || fail "the window did not appear"
# The program fits the window's frame once it is first shown: it is checked
# once it has stayed the same for a second.
still() {
    local before
    before=$(frame_geometry "$window")
    sleep 1
    frame=$(frame_geometry "$window")
    [[ $frame == "$before" ]]
}
wait_for 20 still || fail "the window kept moving or changing its size"
read -r x y width height <<<"$frame"
what="the window"
[[ -z $framed ]] || what="the window's frame"
((x >= 0 && y >= 0 && x + width <= ${screen%x*} && y + height <= ${screen#*x})) ||
    fail "$what lies at ${x},${y} at ${width}x${height}, beyond the ${screen} screen"
echo "$what is ${width}x${height} at ${x},${y}"
xdotool windowfocus --sync "$window"
/usr/bin/python3 "$(dirname "$0")/screen_fit.py" "$(basename "$program")" ||
    fail "a widget cannot be reached or seen"
import -window root "$screenshot" || fail "could not save the screenshot"
echo PASS
