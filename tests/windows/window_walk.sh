#!/usr/bin/env bash
# Uses the Windows desktop program under Wine as a person with a keyboard
# alone would, on a private X server: the window opens with its title and
# its buttons' colours; the greeting is typed, translated and copied, and the
# X clipboard (which Wine shares) holds the rendering; Copy with nothing to
# copy and Translate with nothing to translate each open their message box,
# which Return closes. Leaves a screenshot of the translated greeting.
# Usage: window_walk.sh QUILLTHORN.EXE SCREENSHOT.png   (WINEPREFIX set)
# Needs wine, Xvfb, xdotool, xclip and ImageMagick's import.
set -euo pipefail

program=$1
screenshot=$2
greeting="Hello, my friend! How are you?"
rendering="Hail, my fellow! How art thou?"

source "$(dirname "$0")/../window/session.sh"
need wine Xvfb xdotool xclip import

keep_failure_screenshot "$screenshot"

start_xvfb
# The program under Wine, started as Explorer would start it.
cat >"$work/start" <<START
#!/bin/sh
exec wine "$program"
START
chmod +x "$work/start"

clipboard() { xclip -o -selection clipboard 2>/dev/null; }
clipboard_is() { [[ "$(clipboard)" == "$1" ]]; }
find_box() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
box_is_open() { [[ -n $(find_box "$1") ]]; }
box_is_closed() { [[ -z $(find_box "$1") ]]; }
keys() { xdotool windowfocus --sync "$window" key --delay 100 "$@"; }
# Presses a button by keyboard that opens a box, then closes the box with
# Return, as its OK button is the default.
box_opens_and_closes() {
    local box=$1
    shift
    keys "$@"
    wait_for 20 box_is_open "$box" || fail "the \"$box\" box did not open"
    xdotool windowfocus --sync "$(find_box "$box")" key Return
    wait_for 20 box_is_closed "$box" || fail "the \"$box\" box did not close on Return"
}

# Wine's desktop process (explorer) puts every window of the prefix on the
# display that it was started with; one that an earlier program started
# without a display (the silent installer, say) keeps this program's window
# off the X server for good. Everything in the prefix ends first, so that
# the program starts the desktop on this display.
wineserver -k 2>/dev/null || true
wineserver -w
start_program "$work/start"
wait_for 120 find_window || fail "the window \"$window_title\" did not appear"
buttons_drawn() { locate "#4CAF50" >/dev/null && locate "#FF5722" >/dev/null && locate "#2196F3" >/dev/null; }
wait_for 30 buttons_drawn || fail "the three buttons were not drawn in their colours"

echo "Translate and Copy the greeting with the keyboard alone"
# The input area has the focus at start; Tab reaches Translate, three more
# Tabs (the output, Clear) reach Copy to Clipboard.
xdotool windowfocus --sync "$window" type --delay 40 "$greeting"
keys Tab space
keys Tab Tab Tab Return
wait_for 20 clipboard_is "$rendering" || fail "the clipboard holds \"$(clipboard)\", not \"$rendering\""
box_is_closed "Input Error" && box_is_closed Info || fail "a box opened during Translate and Copy"
import -window "$window" "$screenshot" || fail "could not save the screenshot"
echo "screenshot: $screenshot"

echo "Clear, then Copy: the Info box"
# Back from Copy to Clear, press it; on to Copy.
keys shift+Tab space
box_opens_and_closes Info Tab Return
clipboard_is "$rendering" || fail "Copy after Clear changed the clipboard to \"$(clipboard)\""

echo "Translate with nothing to translate: the Input Error box"
# From Copy, Tab goes round to the input area and on to Translate.
box_opens_and_closes "Input Error" Tab Tab Return

kill -0 "$program_pid" 2>/dev/null || fail "the program ended on its own"
echo "PASS"
