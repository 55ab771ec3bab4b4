#!/usr/bin/env bash
# Uses the built desktop program as a person would, in a real X window on a
# private X server: first with the keyboard alone, then clicking on the
# buttons where they are drawn and typing; reads the X clipboard.
# Usage: real_window_test.sh PROGRAM SCREENSHOT.png
# Needs Xvfb, xdotool, xclip, xprop and ImageMagick's import.
set -euo pipefail

program=$1
screenshot=$2
greeting="Hello, my friend! How are you?"
rendering="Hail, my fellow! How art thou?"
before="left on the clipboard by another program"

source "$(dirname "$0")/session.sh"
need Xvfb xdotool xclip xprop import

keep_failure_screenshot "$screenshot"

start_xvfb
export QT_QPA_PLATFORM=xcb

clipboard() { xclip -o -selection clipboard 2>/dev/null; }
clipboard_is() { [[ "$(clipboard)" == "$1" ]]; }
find_box() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
box_is_open() { [[ -n $(find_box "$1") ]]; }
box_is_closed() { [[ -z $(find_box "$1") ]]; }

# Another program's text on the clipboard, which a refused Copy must keep.
printf '%s' "$before" | xclip -i -selection clipboard >/dev/null 2>&1
wait_for 10 clipboard_is "$before" || fail "could not put text on the X clipboard"

start_program "$program"
wait_for 30 find_window || fail "the window did not appear"

eval "$(xdotool getwindowgeometry --shell "$window")"
origin_x=$X
origin_y=$Y
[[ "${WIDTH}x${HEIGHT}" == 700x600 ]] || fail "the window opened at ${WIDTH}x${HEIGHT}, not 700x600"
icons=$(xprop -len 2000000 -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
for size in 16 32 48 64 128 256; do
    grep -qF "Icon ($size x $size)" <<<"$icons" || fail "the window's icons are $icons, without the ${size}x$size one"
done
buttons_drawn() {
    translate_at=$(locate "#4CAF50") && clear_at=$(locate "#FF5722") && copy_at=$(locate "#2196F3")
}
wait_for 30 buttons_drawn || fail "the three buttons were not drawn in their colours"
read -r translate_x translate_y translate_top <<<"$translate_at"
read -r clear_x clear_y clear_top <<<"$clear_at"
read -r copy_x copy_y _ <<<"$copy_at"
# Each text area ends 15 pixels above the button under it; aim well inside.
input_x=$translate_x
input_y=$((translate_top - 60))
output_x=$clear_x
output_y=$((clear_top - 60))

click() {
    xdotool mousemove --sync $((origin_x + $1)) $((origin_y + $2)) click 1
}

# Dismisses an open box with the Return key, as its OK button is the default.
answer_box() {
    local box
    box=$(find_box "$1")
    xdotool windowfocus --sync "$box" key Return
    wait_for 10 box_is_closed "$1" || fail "the \"$1\" box did not close on Return"
}

# With the keyboard alone, as a person without a mouse: the input has the
# focus from the start; Tab goes on to Translate, Space presses it; three
# more Tabs (output, Clear) reach Copy to Clipboard, and Return presses it.
echo "Translate and Copy the greeting with the keyboard alone"
xdotool windowfocus --sync "$window"
xdotool type --delay 30 "$greeting"
xdotool key --delay 50 Tab space
xdotool key --delay 50 Tab Tab Tab Return
wait_for 10 clipboard_is "$rendering" || fail "with the keyboard, the clipboard holds \"$(clipboard)\", not \"$rendering\""
box_is_closed "Input Error" && box_is_closed Info || fail "a box opened during Translate and Copy with the keyboard"
import -window "$window" "${screenshot%.png}-keyboard.png" || fail "could not save the screenshot"
echo "screenshot with the focus on Copy to Clipboard: ${screenshot%.png}-keyboard.png"

# Back to the start for the mouse: both areas empty, another program's text
# on the clipboard.
click "$clear_x" "$clear_y"
printf '%s' "$before" | xclip -i -selection clipboard >/dev/null 2>&1
wait_for 10 clipboard_is "$before" || fail "could not put text on the X clipboard"

echo "Copy with nothing to copy"
click "$copy_x" "$copy_y"
wait_for 10 box_is_open Info || fail "Copy on an empty output did not open the \"Info\" box"
clipboard_is "$before" || fail "Copy on an empty output changed the clipboard to: $(clipboard)"
answer_box Info

echo "Translate and Copy the greeting"
click "$input_x" "$input_y"
xdotool type --delay 30 "$greeting"
click "$translate_x" "$translate_y"
click "$copy_x" "$copy_y"
wait_for 10 clipboard_is "$rendering" || fail "the clipboard holds \"$(clipboard)\", not \"$rendering\""
targets=$(xclip -o -selection clipboard -t TARGETS)
if grep -Eiv '^(TARGETS|MULTIPLE|TIMESTAMP|SAVE_TARGETS|UTF8_STRING|COMPOUND_TEXT|TEXT|STRING|text/plain.*)$' <<<"$targets"; then
    fail "the clipboard offers more than plain text"
fi
box_is_closed "Input Error" && box_is_closed Info || fail "a box opened after a successful Translate and Copy"
import -window "$window" "$screenshot" || fail "could not save the screenshot"
echo "screenshot: $screenshot"

echo "Clear, then Copy"
click "$clear_x" "$clear_y"
click "$copy_x" "$copy_y"
wait_for 10 box_is_open Info || fail "Copy after Clear did not open the \"Info\" box"
clipboard_is "$rendering" || fail "Copy after Clear changed the clipboard to: $(clipboard)"
answer_box Info

echo "Translate with nothing to translate"
click "$translate_x" "$translate_y"
wait_for 10 box_is_open "Input Error" || fail "Translate on an empty input did not open the \"Input Error\" box"
answer_box "Input Error"

echo "Copy after editing the output"
click "$output_x" "$output_y"
xdotool type --delay 30 "  Fare thee well.  "
click "$copy_x" "$copy_y"
wait_for 10 clipboard_is "Fare thee well." || fail "the clipboard holds \"$(clipboard)\", not the edited output trimmed"

# On X11 a selection is offered as the primary selection, read when asked
# for; a copy or a cut keeps its text whatever is typed next.
echo "The primary selection, Copy and Cut by keys, then typing"
primary_is() { [[ "$(xclip -o -selection primary 2>/dev/null)" == "$1" ]]; }
click "$output_x" "$output_y"
xdotool key ctrl+a
wait_for 10 primary_is "  Fare thee well.  " || fail "the primary selection holds \"$(xclip -o -selection primary)\""
xdotool key ctrl+c
xdotool type --delay 30 "Adieu"
wait_for 10 clipboard_is "  Fare thee well.  " || fail "after Ctrl+C and typing, the clipboard holds \"$(clipboard)\""
xdotool key ctrl+a ctrl+x
xdotool type --delay 30 "Farewell"
wait_for 10 clipboard_is "Adieu" || fail "after Ctrl+X and typing, the clipboard holds \"$(clipboard)\""

# A word dragged with the mouse to the end of its line moves there whole,
# though the area removes it before it reads what was dragged.
echo "Dragging a word within the output"
xdotool key ctrl+a Delete
xdotool type --delay 30 "alpha beta"
xdotool key Home ctrl+shift+Right
# The selection, found by its highlight (Fusion's), dragged far to the right
# of the line's end.
highlight_drawn() { selection_at=$(locate "#308CC6"); }
wait_for 10 highlight_drawn || fail "the selected word is not drawn highlighted"
read -r selection_x selection_y _ <<<"$selection_at"
xdotool mousemove --sync $((origin_x + selection_x)) $((origin_y + selection_y)) mousedown 1
for step in 1 2 3 4 5 6; do
    xdotool mousemove --sync $((origin_x + selection_x + 40 * step)) $((origin_y + selection_y))
    sleep 0.1
done
xdotool mouseup 1
xdotool key ctrl+a ctrl+c
wait_for 10 clipboard_is "betaalpha " || fail "after dragging \"alpha \" to the end, the output holds \"$(clipboard)\""

kill -0 "$program_pid" 2>/dev/null || fail "the program ended on its own"
echo "PASS"
