#!/usr/bin/env bash
# Starts the built program under the real GTK dark theme (Qt's GTK 3 platform
# theme, Adwaita dark) on a private X server, types a line, and measures the
# labels and the typed text in a screenshot (theme_contrast.py).
# Usage: dark_theme_test.sh PROGRAM SCREENSHOT.png
# Needs Xvfb, xdotool, ImageMagick, qt6-gtk-platformtheme and gnome-themes-extra.
set -euo pipefail

program=$1
screenshot=$2

source "$(dirname "$0")/session.sh"
need Xvfb xdotool import convert
[[ -d /usr/share/themes/Adwaita-dark ]] || fail "the Adwaita dark theme is not installed (script/bootstrap installs gnome-themes-extra)"
compgen -G '/usr/lib/*/qt6/plugins/platformthemes/libqgtk3.so' >/dev/null ||
    fail "Qt's GTK 3 platform theme is not installed (script/bootstrap installs qt6-gtk-platformtheme)"

start_xvfb
export QT_QPA_PLATFORM=xcb
export QT_QPA_PLATFORMTHEME=gtk3
export GTK_THEME=Adwaita:dark

start_program "$program"
wait_for 30 find_window || fail "the window did not appear"
xdotool windowfocus --sync "$window"
xdotool type --delay 20 "Hail, my fellow! How art thou?"
# The focus moves on to Translate, so that the input area's frame is drawn
# as it is at rest.
xdotool key Tab
sleep 0.5

import -window "$window" "$screenshot" || fail "could not save the screenshot"
echo "screenshot: $screenshot"
convert "$screenshot" -depth 8 "$work/window.ppm"
/usr/bin/python3 "$(dirname "$0")/theme_contrast.py" "$work/window.ppm" ||
    fail "under the dark theme a text does not read"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended on its own"
echo PASS
