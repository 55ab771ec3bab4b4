#!/usr/bin/env bash
# Starts the built program on a headless Wayland compositor (weston) with no
# X server at all, as on a Wayland desktop without XWayland, and no platform
# named: the program must choose Wayland itself, show its window (its title
# set, its buttons drawn in a screenshot of the compositor), title bar and
# all, on the output below weston's 32-pixel panel, which the compositor does
# not tell it of, and stay up.
# Usage: wayland_test.sh PROGRAM SCREENSHOT.png [WIDTHxHEIGHT]
#   (the output's size, 1280x1024 unless given)
# Needs weston (with weston-screenshooter), qt6-wayland and ImageMagick.
set -euo pipefail

program=$1
screenshot=$2
size=${3:-1280x1024}
panel=32

source "$(dirname "$0")/session.sh"
need weston weston-screenshooter convert
compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so' >/dev/null ||
    fail "Qt's Wayland platform is not installed (script/bootstrap installs qt6-wayland)"

unset DISPLAY QT_QPA_PLATFORM
export WAYLAND_DISPLAY=quillthorn-test
# --debug lets weston-screenshooter take screenshots; the pixman renderer
# needs no graphics hardware.
weston --backend=headless-backend.so --use-pixman --width="${size%x*}" --height="${size#*x}" \
    --socket="$WAYLAND_DISPLAY" \
    --idle-time=0 --debug >"$work/weston.log" 2>&1 &
remember_started $!
wait_for 20 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || { cat "$work/weston.log" >&2; fail "weston did not start"; }

# The client's side of the protocol, to see the window's title set.
WAYLAND_DEBUG=client start_program "$program"
titled() {
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended: it could not run on Wayland"
    grep -qF "set_title(\"$window_title\")" "$work/program.log"
}
wait_for 30 titled || fail "the program set no window title on Wayland"

# The window is drawn once its buttons' colours are on the screen: all three
# where the output holds the whole column, else the first.
button_colours=('#4CAF50' '#FF5722' '#2196F3')
((${size#*x} >= 768)) || button_colours=('#4CAF50')
drawn() {
    rm -f "$work"/wayland-screenshot-*.png
    (cd "$work" && weston-screenshooter >/dev/null 2>&1) || return 1
    local shot
    shot=$(compgen -G "$work/wayland-screenshot-*.png" | head -n 1) || return 1
    local colours colour
    colours=$(convert "$shot" -alpha off -unique-colors -depth 8 txt:-)
    for colour in "${button_colours[@]}"; do
        grep -qiF "$colour" <<<"$colours" || return 1
    done
    cp "$shot" "$screenshot"
}
wait_for 30 drawn || fail "the window was not drawn on the Wayland screen"

# The window's background, #f0f0f0, fills it below its title bar: the title
# bar lies below the panel and the window's bottom edge above the output's,
# once the program has fitted the window to the output (as it is first
# shown, when its title bar is known).
fits() {
    drawn || return 1
    read -r left top right bottom < <(colour_box "$screenshot" '#F0F0F0' 100) || return 1
    ((top > panel + 10 && bottom < ${size#*x} - 1 && left > 0 && right < ${size%x*} - 1))
}
wait_for 20 fits || fail "the window reaches under the ${panel}-pixel panel or beyond the $size output:" \
    "its content at ${left:-?},${top:-?} to ${right:-?},${bottom:-?}"
echo "the window's content lies at $left,$top to $right,$bottom"
echo "screenshot of the compositor: $screenshot"

sleep 2
kill -0 "$program_pid" 2>/dev/null || fail "the program ended on its own"
echo PASS
