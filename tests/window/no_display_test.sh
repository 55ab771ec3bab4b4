#!/usr/bin/env bash
# Starts the built program, and script/run, where no display can be used:
# each must say so in one plain sentence and exit with status 1, without
# Qt's page of advice about plugins, without a library's own line, and
# without aborting (no signal, no core dump). script/run says so before it builds anything.
# Usage: no_display_test.sh PROGRAM SOURCE_DIR
set -euo pipefail

program=$1
source_dir=$2

source "$(dirname "$0")/session.sh"
cd "$work"
ulimit -c unlimited 2>/dev/null || true

# expect WHAT SENTENCE COMMAND...: runs COMMAND with no display in its
# environment but the variables COMMAND sets itself, and checks its status and
# that its only message is SENTENCE.
expect() {
    local what=$1 sentence=$2
    shift 2
    local status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
    [[ $status -eq 1 ]] || fail "$what: exit status $status, not 1; its messages: $(cat "$work/err")"
    [[ ! -s $work/out ]] || fail "$what: wrote to standard output: $(cat "$work/out")"
    [[ "$(cat "$work/err")" == "$sentence" ]] ||
        fail "$what: said \"$(cat "$work/err")\", not \"$sentence\""
    [[ -z $(compgen -G "$work/core*") ]] || fail "$what: left a core dump"
    echo "$what: $sentence"
}

no_display="Quillthorn cannot open its window: no display can be reached (X11 through DISPLAY or Wayland through WAYLAND_DISPLAY)."
expect "the program with neither DISPLAY nor WAYLAND_DISPLAY" "$no_display" "$program"
expect "the program with an X display that is not there" "$no_display" DISPLAY=:999 "$program"
expect "the program with a Wayland display that is not there" "$no_display" WAYLAND_DISPLAY=nowhere "$program"
# libwayland writes a line of its own when XDG_RUNTIME_DIR is unset.
expect "the program with a Wayland display and no XDG_RUNTIME_DIR" "$no_display" \
    env -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=nowhere "$program"
expect "the program with QT_QPA_PLATFORM=xcb and no X display" \
    "Quillthorn cannot open its window: the display platform \"xcb\" named by QT_QPA_PLATFORM cannot be used." \
    QT_QPA_PLATFORM=xcb "$program"
expect "the program with a platform that does not exist" \
    "Quillthorn cannot open its window: the display platform \"nowhere\" named by QT_QPA_PLATFORM cannot be used." \
    QT_QPA_PLATFORM=nowhere "$program"

expect "script/run with neither DISPLAY nor WAYLAND_DISPLAY" \
    "run: there is no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)" \
    "$source_dir/script/run"
expect "script/run with displays that are not there" \
    "run: neither the X display \":999\" nor the Wayland display \"nowhere\" can be opened" \
    DISPLAY=:999 WAYLAND_DISPLAY=nowhere "$source_dir/script/run"
echo PASS
