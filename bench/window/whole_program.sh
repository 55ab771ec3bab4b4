#!/usr/bin/env bash
# The whole program as a person uses it: in a real X window on a private X
# server, ENGLISH_FILE is put on the clipboard by another program, pasted into
# the input area with Ctrl+V, translated with a click on Translate, checked
# with Copy to Clipboard (the whole rendering arrived), and cleared with a
# click on Clear. Prints the peak resident memory (VmHWM) once the program is
# idle again, and for the paste, Translate and Clear, the longest time the
# window left a request unanswered and the CPU time the program used.
#
# With --listener, the program runs on a session bus of its own with the
# accessibility bus, and an AT-SPI client listens to it as a screen reader
# does (atspi_listener.py: every object, window and focus event).
#
# The window's answers: the program holds the X primary selection (a word
# selected in the output area), and a prober asks it for that selection every
# 20 ms with xclip. Only the program's event loop answers, so the longest wait
# for an answer is the longest the window was frozen (to within the prober's
# own time, a few milliseconds).
#
# Usage: whole_program.sh [--listener] PROGRAM FILTER ENGLISH_FILE
#   (FILTER: quillthorn-translate, for the rendering's expected length)
# Needs Xvfb, xdotool, xclip and ImageMagick's import; with --listener,
# dbus-run-session, at-spi2-core and python3-pyatspi.
set -euo pipefail

listener=false
if [[ ${1:-} == --listener ]]; then
    listener=true
    source "$(dirname "$0")/../../tests/window/session_bus.sh"
    shift
fi
program=$1
filter=$2
english=$3

source "$(dirname "$0")/../../tests/window/session.sh"
need Xvfb xdotool xclip import

# CPU ticks the program has used; it is idle once they stop growing for a
# while (a paste of many megabytes arrives in pieces, with pauses between).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$program_pid/stat"; }
wait_until_idle() {
    local last quiet=0 now
    last=$(cpu_ticks)
    while ((quiet < 20)); do
        sleep 0.1
        now=$(cpu_ticks)
        if [[ $now == "$last" ]]; then quiet=$((quiet + 1)); else quiet=0; last=$now; fi
    done
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

start_xvfb
export QT_QPA_PLATFORM=xcb
if $listener; then
    /usr/bin/python3 "$(dirname "$0")/atspi_listener.py" >"$work/listener.out" 2>&1 &
    listener_pid=$!
    remember_started $listener_pid
    listening() { grep -q '^listening' "$work/listener.out"; }
    wait_for 30 listening || { cat "$work/listener.out" >&2; fail "the AT-SPI listener did not start"; }
fi

start_program "$program"
wait_for 30 find_window || fail "the window did not appear"

# The buttons, found by their colours; each text area ends 15 pixels above
# the button under it.
buttons_drawn() { translate_at=$(locate "#4CAF50") && copy_at=$(locate "#2196F3"); }
wait_for 30 buttons_drawn || fail "the buttons were not drawn"
read -r translate_x _ translate_top <<<"$translate_at"
read -r copy_x _ copy_top <<<"$copy_at"
eval "$(xdotool getwindowgeometry --shell "$window")"
click() { xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1; }

# A word typed into the output area and selected there: the program now
# holds the primary selection, which the prober asks for.
click "$copy_x" $((copy_top - 60))
xdotool type probe
xdotool key ctrl+a
answers_probe() { [[ $(timeout 5 xclip -o -selection primary 2>/dev/null) == probe ]]; }
wait_for 10 answers_probe || fail "the program does not hold the primary selection"
# Each wait is written with the step under way, as "STEP MS".
echo paste >"$work/step"
probe() {
    local before after step
    while [[ ! -e $work/stop ]]; do
        step=$(<"$work/step")
        before=$(now_ms)
        timeout 60 xclip -o -selection primary >/dev/null 2>&1 || true
        after=$(now_ms)
        echo "$step $((after - before))" >>"$work/waits"
        sleep 0.02
    done
}
probe &
started_pids+=($!)
# longest STEP: the longest wait during STEP, and how many there were.
longest() { awk -v step="$1" '$1 == step { n++; if ($2 > m) m = $2 } END { print m + 0, n + 0 }' "$work/waits"; }

# timed STEP ACTION...: runs ACTION as STEP, and keeps the CPU time the
# program used until it was idle again in $work/cpu.
ticks_per_second=$(getconf CLK_TCK)
timed() {
    local step=$1 before
    shift
    echo "$step" >"$work/step"
    before=$(cpu_ticks)
    "$@"
    wait_until_idle
    echo "$step $(( ($(cpu_ticks) - before) * 1000 / ticks_per_second ))" >>"$work/cpu"
}

xclip -i -selection clipboard <"$english" >/dev/null 2>&1
click "$translate_x" $((translate_top - 60))
timed paste xdotool key ctrl+v
timed translate click "$translate_x" $((translate_top + 5))
echo copy >"$work/step"
click "$copy_x" $((copy_top + 5))
wait_until_idle
expected=$("$filter" "$english" | head -c -1 | wc -c)
(( expected > 0 )) || fail "$english has nothing to translate"
copied=$(xclip -o -selection clipboard | wc -c)
[[ $copied == "$expected" ]] || fail "Copy gave $copied bytes, not the rendering's $expected: the paste or Translate did not finish"
read -r clear_x _ clear_top < <(locate "#FF5722")
timed clear click "$clear_x" $((clear_top + 5))
touch "$work/stop"
wait "${started_pids[-1]}"
peak_kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$program_pid/status")
rss_kib=$(awk '/^VmRSS:/ { print $2 }' "/proc/$program_pid/status")

awk -v p="$peak_kib" -v r="$rss_kib" -v e="$(stat -c %s "$english")" -v o="$expected" 'BEGIN {
    printf "peak memory after pasting %.1f MiB, Translate and Clear (rendering %.1f MiB): %.1f MiB (resident after: %.1f MiB)\n",
        e / 1048576, o / 1048576, p / 1024, r / 1024 }'
for step in paste translate clear; do
    read -r ms probes < <(longest $step)
    echo "longest freeze in $step: $ms ms (of $probes requests), CPU time $(awk -v s=$step '$1 == s { print $2 }' "$work/cpu") ms"
done
if $listener; then
    kill "$listener_pid" 2>/dev/null || true
    # The listener's account, once it has ended.
    wait_for 10 grep -q 'events' "$work/listener.out" && echo "the listener got $(grep events "$work/listener.out")"
fi
