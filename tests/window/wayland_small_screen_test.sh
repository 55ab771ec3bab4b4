#!/usr/bin/env bash
# Starts the built program on Wayland alone (no X display of its own) on a
# 1024x600 output of weston, whose desktop shell has a 32-pixel panel at the
# top and tells a client nothing of it; checks that the window, its title bar
# included, lies on the output below the panel (as wayland_test does), then
# moves the focus round with Tab and checks that each widget it reaches shows
# whole on the output.
# weston runs with its X11 backend on a private X server, so that keys can be
# typed into it; its output is a window there, of the screen's size. Leaves
# a screenshot of the output with the focus on Copy to Clipboard.
# Usage: wayland_small_screen_test.sh PROGRAM SCREENSHOT.png
# Needs Xvfb, xdotool, xwininfo, weston (with weston-screenshooter),
# qt6-wayland and ImageMagick.
set -euo pipefail

program=$1
screenshot=$2
panel=32

source "$(dirname "$0")/session.sh"
need Xvfb xdotool xwininfo weston weston-screenshooter convert

start_xvfb 1280x1024
export WAYLAND_DISPLAY=quillthorn-test
# --debug lets weston-screenshooter take screenshots; the pixman renderer
# needs no graphics hardware.
weston --backend=x11-backend.so --use-pixman --width=1024 --height=600 --socket="$WAYLAND_DISPLAY" \
    --idle-time=0 --debug >"$work/weston.log" 2>&1 &
remember_started $!
wait_for 20 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || { cat "$work/weston.log" >&2; fail "weston did not start"; }
output_window() {
    output=$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Weston Compositor.*/\1/p' | head -n 1)
    [[ -n $output ]]
}
wait_for 20 output_window || fail "weston's output did not appear"

# The program on Wayland alone, choosing the platform itself.
x_display=$DISPLAY
unset DISPLAY QT_QPA_PLATFORM
start_program "$program"
export DISPLAY=$x_display

# shoot NAME: a screenshot of the output, in $work/NAME.png.
shoot() {
    rm -f "$work"/wayland-screenshot-*.png
    (cd "$work" && weston-screenshooter >/dev/null 2>&1) || return 1
    mv "$(compgen -G "$work/wayland-screenshot-*.png" | head -n 1)" "$work/$1.png"
}
# box COLOUR NAME [LEAST]: colour_box of screenshot NAME.
box() { colour_box "$work/$2.png" "$1" "${3:-}"; }
# The window's background, #f0f0f0, fills it below its title bar: the title
# bar lies below the panel and the window's bottom edge above the output's,
# once the program has fitted the window to the output.
fits() {
    shoot start && box '#4CAF50' start >/dev/null || return 1
    read -r left top right bottom < <(box '#F0F0F0' start 100) || return 1
    ((top > panel + 10 && bottom < 599 && left > 0 && right < 1023))
}
wait_for 30 fits || fail "the window reaches under the ${panel}-pixel panel or beyond the 1024x600 output:" \
    "its content at ${left:-?},${top:-?} to ${right:-?},${bottom:-?}"
echo "the window's content lies at $left,$top to $right,$bottom"

# With the input area focused at start, its frame is the deep blue of focus:
# the size each focused area must show whole.
read -r l t r b < <(box '#0D47A1' start) || fail "the input area does not show its focus"
area_size="$((r - l))x$((b - t))"
# shows_focus STEP COLOUR: a screenshot STEP in which the widget drawn in
# COLOUR has the focus: for an area its frame is drawn in the deep blue of
# focus, for a button a black ring takes the place of its border (the
# pixel left of its fill, half way down, is black). Sets l t r b to the box
# of the colour.
shows_focus() {
    shoot "$1" || return 1
    read -r l t r b < <(box "$2" "$1") || return 1
    [[ $2 == '#0D47A1' ]] && return 0
    [[ $(convert "$work/$1.png" -format "%[hex:p{$((l - 1)),$(((t + b) / 2))}]" info:) == 000000 ]]
}
xdotool windowfocus --sync "$output"
button_height=
for step in translate output clear copy; do
    xdotool key Tab
    case $step in
        translate) colour='#4CAF50' ;;
        output) colour='#0D47A1' ;;
        clear) colour='#FF5722' ;;
        copy) colour='#2196F3' ;;
    esac
    wait_for 20 shows_focus "$step" "$colour" || fail "after Tab to $step, it does not show with the focus on the output"
    ((t >= top && b <= bottom)) || fail "after Tab to $step, it lies at $l,$t to $r,$b, beyond the window's content"
    if [[ $step == output ]]; then
        [[ "$((r - l))x$((b - t))" == "$area_size" ]] ||
            fail "the output area shows $((r - l))x$((b - t)) of its $area_size once focused"
    elif [[ -z $button_height ]]; then
        button_height=$((b - t))
    else
        (( b - t == button_height )) || fail "$step shows $((b - t)) of its $button_height pixels' height once focused"
    fi
    echo "$step shows whole at $l,$t to $r,$b"
done
cp "$work/copy.png" "$screenshot"
echo "screenshot of the output: $screenshot"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended on its own"
echo PASS
