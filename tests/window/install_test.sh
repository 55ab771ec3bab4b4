#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that both programs, the
# desktop entry and the icon it names are there.
# Usage: install_test.sh BUILD_DIR SCRATCH_DIR
set -euo pipefail

build=$1
prefix=$2/prefix
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for program in quillthorn quillthorn-translate; do
    [[ -x $prefix/bin/$program ]] || fail "bin/$program is not installed"
done
entry=$prefix/share/applications/quillthorn.desktop
[[ -f $entry ]] || fail "the desktop entry is not installed"
[[ $(head -n 1 "$entry") == "[Desktop Entry]" ]] || fail "the desktop entry does not start with its group header"
for key in Type=Application Name=Quillthorn Exec=quillthorn Icon=quillthorn; do
    grep -qx "$key" "$entry" || fail "the desktop entry lacks $key"
done
[[ -f $prefix/share/icons/hicolor/scalable/apps/quillthorn.svg ]] || fail "the scalable icon is not installed"
[[ -f $prefix/share/icons/hicolor/256x256/apps/quillthorn.png ]] || fail "the 256 pixel icon is not installed"
echo PASS
