#!/usr/bin/env bash
# Opens the Windows desktop program under Wine on a screen of the given size
# at the given dots per inch, and checks that its window, frame included,
# lies within the screen's work area, as Windows itself places and measures
# it (window_frame.cpp, built here). The program runs on a Wine desktop of
# the screen's size, on which Wine draws the frames as Windows does; the
# screenshot shows that desktop.
# Usage: screen_fit_test.sh QUILLTHORN.EXE WIDTHxHEIGHT DPI SCREENSHOT.png
# WINEPREFIX set (tests/windows/wine_prefix.sh); needs wine, Xvfb,
# ImageMagick's import and the MinGW-w64 compiler.
set -euo pipefail

program=$1
screen=$2
dpi=$3
screenshot=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../window/session.sh"
need wine wineserver winepath Xvfb import x86_64-w64-mingw32-g++-posix
keep_failure_screenshot "$screenshot"
on_failure() { import -window root "$failure_screenshot" 2>/dev/null && echo "the screen: $failure_screenshot" >&2; }

x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -D_WIN32_WINNT=0x0A00 -static -o "$work/window-frame.exe" \
    "$here/window_frame.cpp" -lshell32

# Wine takes the dots per inch from the user's settings when it starts.
restart_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w
}
restart_wine
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
restore_dpi() {
    restart_wine
    wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1
}
trap 'restore_dpi; cleanup' EXIT
restart_wine

start_xvfb "$screen"
desktop="explorer /desktop=quillthorn-fit,$screen"
cat >"$work/start" <<START
#!/bin/sh
exec wine $desktop "$(winepath -w "$program")"
START
chmod +x "$work/start"
start_program "$work/start"
# Started on that desktop (explorer returns at once), window-frame.exe
# writes its file once the window has stayed put for a second.
wine $desktop "$(winepath -w "$work/window-frame.exe")" "$window_title" "$(winepath -w "$work/frame")"
wait_for 90 test -s "$work/frame" || fail "the window \"$window_title\" did not appear, or kept moving"
read -r _ left top right bottom < <(grep '^window ' "$work/frame")
read -r _ work_left work_top work_right work_bottom < <(grep '^work ' "$work/frame")
read -r _ window_dpi < <(grep '^dpi ' "$work/frame")
import -window root "$screenshot" || fail "could not save the screenshot"
echo "screenshot: $screenshot"
[[ $window_dpi == "$dpi" ]] || fail "the window is at $window_dpi dots per inch, not $dpi"
((left >= work_left && top >= work_top && right <= work_right && bottom <= work_bottom)) ||
    fail "at $dpi dots per inch the window, frame included, spans ($left,$top)-($right,$bottom), beyond the work area ($work_left,$work_top)-($work_right,$work_bottom)"
echo "at $dpi dots per inch the window, frame included, spans ($left,$top)-($right,$bottom), within ($work_left,$work_top)-($work_right,$work_bottom)"
echo PASS
