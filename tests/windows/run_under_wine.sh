#!/bin/sh
# Runs a Windows test program under Wine: ctest's emulator for the
# windows-cross preset.
# - Wine keeps this side's QT_* variables from Windows programs (they are
#   meant for a Linux Qt) and passes WINEQT_* ones on as QT_*, so the
#   settings a test asks for (QT_QPA_PLATFORM=offscreen, a scale factor) go
#   across under that name.
# - A Qt Test program with no console window reports through
#   OutputDebugString, not standard output: Wine's debugstr channel shows
#   that on standard error, so a failure can be read in ctest's output.
# Usage: run_under_wine.sh PROGRAM.EXE [ARGUMENT...]
for name in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
    eval "export WINE$name=\"\$$name\""
done
export WINEDEBUG=-all,+debugstr
exec wine "$@"
