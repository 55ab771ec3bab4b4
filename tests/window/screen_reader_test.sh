#!/usr/bin/env bash
# Uses the built program as a blind user does: with the Orca screen reader
# running, under a window manager, from the keyboard alone; and checks what
# Orca says at each step: the input area at start, typing, Translate and
# Clear pressed on their buttons, undo and redo in an area (keys and context
# menu), the "Input Error" box, the text deleted with Backspace and
# Ctrl+Backspace, and a paste over all the text. Orca speaks through speech-dispatcher,
# whose one output module here writes each utterance as a line of a file
# instead of sounding it; that file is left at TRANSCRIPT.
# Usage: screen_reader_test.sh PROGRAM TRANSCRIPT
# Needs Xvfb, xdotool, xfwm4, dbus-run-session, at-spi2-core, orca and
# speech-dispatcher (script/bootstrap screen-reader). Without orca it is
# skipped (status 77), except in CI.
set -euo pipefail

program=$1
transcript_copy=$2

if ! command -v orca >/dev/null || ! command -v speech-dispatcher >/dev/null; then
    message="orca and speech-dispatcher are not installed (script/bootstrap screen-reader installs them)"
    [[ ${CI:-} == true ]] && { echo "FAIL: $message" >&2; exit 1; }
    echo "SKIP: $message"
    exit 77
fi

source "$(dirname "$0")/session_bus.sh"

source "$(dirname "$0")/session.sh"
need Xvfb xdotool xfwm4 xprop xclip
transcript=$work/transcript.txt
: >"$transcript"
# The transcript's lines already checked.
said=0

on_failure() {
    cp "$transcript" "$transcript_copy" 2>/dev/null || true
    cp "$work/orca.log" "${transcript_copy%.txt}-orca-debug.log" 2>/dev/null &&
        echo "Orca's own account of the run: ${transcript_copy%.txt}-orca-debug.log" >&2
    echo "--- what was said since the last step that passed:" >&2
    tail -n +$((said + 1)) "$transcript" >&2
    echo "--- the applications on the accessibility bus:" >&2
    timeout 20 /usr/bin/python3 -c 'import pyatspi; print([a.name for a in pyatspi.Registry.getDesktop(0) if a])' >&2
}

# speech-dispatcher with one output module, which appends what it is given
# to speak, one utterance a line, to the transcript.
mkdir -p "$work/speech/modules"
cat >"$work/speech/speechd.conf" <<EOF
LogDir "$work/speech"
AudioOutputMethod "libao"
AddModule "transcript" "sd_generic" "transcript.conf"
DefaultModule transcript
DefaultLanguage "en"
EOF
cat >"$work/speech/modules/transcript.conf" <<EOF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> $transcript"
GenericLanguage "en" "en" "utf-8"
AddVoice "en" "MALE1" "transcript"
EOF

start_xvfb 1280x1024
start_window_manager
speech-dispatcher --run-single --timeout 0 --config-dir "$work/speech" >"$work/speech.log" 2>&1 &
remember_started $!
wait_for 20 test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ||
    { cat "$work/speech.log" >&2; fail "speech-dispatcher did not start"; }

# heard LINE...: waits until each LINE has been said, in this order, since
# the last check (other lines in between, such as keys echoed, are let be),
# and moves past the last of them. An utterance of several sentences comes
# as a line for each.
heard_through=0
heard_in_order() {
    heard_through=$(awk -v from="$said" '
        NR == FNR { wanted[++count] = $0; next }
        FNR > from {
            line = $0
            gsub(/^[ \t]+|[ \t]+$/, "", line)
            if (line == wanted[matched + 1] && ++matched == count) { print FNR; exit }
        }' <(printf '%s\n' "$@") "$transcript")
    [[ -n $heard_through ]]
}
heard() {
    wait_for 30 heard_in_order "$@" || fail "Orca did not say, in this order: $(printf '"%s" ' "$@")"
    said=$heard_through
}
# A key or a text, as a keyboard gives it; a server that holds the keyboard
# for good fails the test rather than stopping it.
keys() { timeout 30 xdotool key --delay 100 "$@" || fail "xdotool could not press $*"; }
type_text() { timeout 60 xdotool type --delay 60 "$1" || fail "xdotool could not type \"$1\""; }

orca --debug-file="$work/orca.log" >"$work/orca.out" 2>&1 &
remember_started $!
heard "Screen reader on."

# The program finds the screen reader on the accessibility bus, as it would
# on a desktop.
start_program "$program"
wait_for 30 find_window || fail "the window did not appear"
timeout 30 xdotool windowactivate "$window" || fail "the window could not be activated"
heard "Quillthorn | Velmorrow Productions, Oskavel LLC frame." "Enter English text: text." "Empty."

type_text "Hello, my friend! How are you?"
# Each key is echoed as it is typed; the last one is not cut short.
heard "question"

keys Tab
heard "Translate push button."
keys space
heard "notification Early Modern English text: 30 characters."
keys Return
heard "notification Early Modern English text: 30 characters."

keys Tab
heard "Early Modern English text: text." "Hail, my fellow! How art thou?" "30 characters."
keys Tab
heard "Clear push button."
keys space
heard "notification Enter English text: Empty." "Early Modern English text: Empty."

keys shift+Tab
heard "Early Modern English text: text." "Empty."
keys ctrl+z
heard "undo"
keys ctrl+shift+z
heard "redo"
# Undo from the context menu: its first item, then the area with what it
# holds again, once the menu has closed.
keys Menu Down
heard "Undo	Ctrl+Z."
keys Return
heard "Early Modern English text: text." "Hail, my fellow! How art thou?" "30 characters."

# The input is empty since Clear.
keys shift+Tab
heard "Translate push button."
keys space
heard "alert Input Error." "Please enter text to translate." "OK push button."
keys Return
heard "Translate push button."

# What Backspace and Ctrl+Backspace delete is said, and a paste over a
# selection is said to be one.
keys shift+Tab
heard "Enter English text: text."
type_text "Fare thee well!"
heard "exclaim"
keys BackSpace
heard "exclaim"
keys ctrl+BackSpace
heard "well"
printf '%s' "Adieu, my lord." | xclip -i -selection clipboard
keys ctrl+a
heard "entire document selected"
pasted_from=$(wc -l <"$transcript")
# Control held a moment after V, as a hand holds it: Orca takes an insertion
# for a paste when the key pressed last was pressed with Control.
timeout 30 xdotool keydown ctrl key v sleep 1.5 keyup ctrl || fail "xdotool could not press ctrl+v"
heard "Pasted contents from clipboard."
since_paste=$(tail -n +$((pasted_from + 1)) "$transcript")
if grep -q "unselected" <<<"$since_paste"; then
    fail "Orca took the paste over the selection for the selection's end: $since_paste"
fi

kill -0 "$program_pid" 2>/dev/null || fail "the program ended on its own"
cp "$transcript" "$transcript_copy"
echo PASS
