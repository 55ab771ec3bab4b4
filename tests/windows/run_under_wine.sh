#!/bin/sh
# Runs a Windows test program under Wine: ctest's emulator for the
# windows-cross preset.
# - In the Wine prefix that WINEPREFIX names, or else in the one that
#   script/windows leaves in build/windows/wine (tests/windows/wine_prefix.sh),
#   never in ~/.wine: the tests write nothing outside the build folder.
# - Wine keeps this side's QT_* variables from Windows programs (they are
#   meant for a Linux Qt) and passes WINEQT_* ones on as QT_*, so the
#   settings a test asks for (QT_QPA_PLATFORM=offscreen, a scale factor) go
#   across under that name.
# - A Qt Test program with no console window reports through
#   OutputDebugString, not standard output: Wine's debugstr channel shows
#   that on standard error, so a failure can be read in ctest's output.
# Usage: run_under_wine.sh PROGRAM.EXE [ARGUMENT...]
if [ -z "$WINEPREFIX" ]; then
    sandbox=$(cd "$(dirname "$0")/../.." && pwd)/build/windows/wine
    if [ ! -d "$sandbox/prefix" ]; then
        echo "run_under_wine.sh: no Wine prefix: run script/windows, or set WINEPREFIX" >&2
        exit 1
    fi
    export WINEPREFIX="$sandbox/prefix" HOME="$sandbox/home" WINEARCH=win64
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
    export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
fi
for name in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
    eval "export WINE$name=\"\$$name\""
done
export WINEDEBUG=-all,+debugstr
exec wine "$@"
