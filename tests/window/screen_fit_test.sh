#!/usr/bin/env bash
# Opens the built program on screens of 1920x1080 at scale factors 1, 1.5
# and 2 and of 1280x800 at 2, each on a private X server, and checks that
# the window fits the screen and that every widget, reached with Tab, is
# seen whole in it (screen_fit.py, over AT-SPI). Leaves a screenshot of each
# screen, with the focus on the last button, here.
# Usage: screen_fit_test.sh PROGRAM SCREENSHOT_DIRECTORY
# Needs Xvfb, xdotool, ImageMagick's import, dbus-run-session, at-spi2-core
# and python3-pyatspi.
set -euo pipefail

program=$1
screenshots=$2

if [[ -z ${QUILLTHORN_TEST_SESSION_BUS:-} ]]; then
    command -v dbus-run-session >/dev/null ||
        { echo "FAIL: dbus-run-session is not installed (script/bootstrap installs it)" >&2; exit 1; }
    exec env QUILLTHORN_TEST_SESSION_BUS=1 dbus-run-session -- bash "$0" "$@" 2> >(grep -v 'Failed to set fd limit\|dbus-daemon\[' >&2)
fi

source "$(dirname "$0")/session.sh"
need Xvfb xdotool import
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

for case in 1920x1080@1 1920x1080@1.5 1920x1080@2 1280x800@2; do
    screen=${case%@*}
    export QT_SCALE_FACTOR=${case#*@}
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    start_xvfb "$screen"
    start_program "$program"
    wait_for 30 find_window || fail "$case: the window did not appear"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    ((X >= 0 && Y >= 0 && X + WIDTH <= ${screen%x*} && Y + HEIGHT <= ${screen#*x})) ||
        fail "$case: the window lies at ${X},${Y} at ${WIDTH}x${HEIGHT}, beyond the screen"
    echo "$case: the window is ${WIDTH}x${HEIGHT} at ${X},${Y}"
    xdotool windowfocus --sync "$window"
    /usr/bin/python3 "$(dirname "$0")/screen_fit.py" "$(basename "$program")" ||
        fail "$case: a widget cannot be reached or seen"
    import -window root "$screenshots/quillthorn_fit_${screen}_at_${QT_SCALE_FACTOR}.png" ||
        fail "could not save the screenshot"
    # The next screen from scratch.
    cleanup
    work=$(mktemp -d)
    started_pids=()
done
echo PASS
