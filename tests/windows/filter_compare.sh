#!/usr/bin/env bash
# Renders texts with the Windows filter under Wine and with the Linux filter,
# and checks that the bytes and the exit status are the same:
#   - each TEXT as a file named on the command line, whole and with --lines,
#     the output through a pipe and into a file;
#   - the first TEXT again under a name with a space and non-ASCII characters,
#     and with CR LF line ends on standard input;
#   - the fuzzers' corpus: the files that render, in one run (joined as cat
#     joins them), and each file that stops the filter (invalid UTF-8 among
#     them) on its own, with its message;
#   - every Unicode character in a word of its own (the case rules of every
#     character, which the Windows build takes from ICU's library alone);
#   - on a console (a pseudo-terminal, through Wine's console), where the
#     text must show as the characters it is.
# Usage: filter_compare.sh WINDOWS.EXE LINUX-FILTER TEXT...   (WINEPREFIX set)
set -euo pipefail

windows=$1
linux=$2
shift 2
texts=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
compared=0
fail() { echo "FAIL: $*" >&2; status=1; }

# compare LABEL ARGS...: both filters on the same arguments, standard input
# from $work/stdin; standard output through a pipe.
compare() {
    local label=$1
    shift
    local linux_status=0 windows_status=0
    "$linux" "$@" <"$work/stdin" >"$work/linux.out" 2>"$work/linux.err" || linux_status=$?
    set +e
    wine "$windows" "$@" <"$work/stdin" 2>"$work/windows.err" | cat >"$work/windows.out"
    windows_status=${PIPESTATUS[0]}
    set -e
    compared=$((compared + 1))
    if ! cmp -s "$work/linux.out" "$work/windows.out"; then
        fail "$label: the output differs ($(cmp "$work/linux.out" "$work/windows.out" 2>&1 | head -n 1))"
    elif ((linux_status != windows_status)); then
        fail "$label: exit status $windows_status on Windows, $linux_status on Linux"
    elif ((linux_status != 0)) && ! cmp -s "$work/linux.err" "$work/windows.err"; then
        fail "$label: the message differs: \"$(cat "$work/windows.err")\" on Windows, \"$(cat "$work/linux.err")\" on Linux"
    fi
}
: >"$work/stdin"

for text in "${texts[@]}"; do
    name=$(basename "$text")
    compare "$name" "$text"
    compare "$name --lines" --lines "$text"
    # Into a file rather than a pipe.
    wine "$windows" --lines "$text" >"$work/windows-file.out"
    "$linux" --lines "$text" >"$work/linux-file.out"
    cmp -s "$work/linux-file.out" "$work/windows-file.out" || fail "$name --lines into a file: the output differs"
done

first=${texts[0]}
odd="$work/Grüße aus 東京 ü.txt"
cp "$first" "$odd"
compare "a file named \"$(basename "$odd")\"" --lines "$odd"
sed 's/$/\r/' "$first" >"$work/stdin"
compare "CR LF lines on standard input" --lines
compare "CR LF text on standard input"
: >"$work/stdin"

# Which corpus files stop the filter is the Linux filter's say; the Windows
# filter must then stop on the same ones, with the same message.
rendering=()
for file in fuzz/corpus/*; do
    if "$linux" "$file" >/dev/null 2>&1; then
        rendering+=("$file")
    else
        compare "fuzz corpus $(basename "$file")" "$file"
    fi
done
compare "the ${#rendering[@]} fuzz corpus files that render" "${rendering[@]}"

python3 - "$work/every-character.txt" <<'PYTHON'
import sys
with open(sys.argv[1], "w", encoding="utf-8", newline="\n") as out:
    for start in range(0x20, 0x110000, 64):
        chars = [chr(c) for c in range(start, start + 64) if not 0xD800 <= c <= 0xDFFF and c < 0x110000]
        out.write(" ".join(c + "you" for c in chars) + "\n")
PYTHON
compare "every Unicode character" --lines "$work/every-character.txt"

# On a console: what Wine's console shows on the terminal, its control
# sequences and the terminal's CR taken out.
sample="$work/sample.txt"
printf 'Hello, my friend! How are you?\nGrüße aus 東京, мой друг: how are you?\n' >"$sample"
script -qec "wine '$windows' --lines '$sample'" /dev/null </dev/null |
    sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\x1b\][^\x07]*\x07//g' | tr -d '\r' >"$work/console.out"
"$linux" --lines "$sample" >"$work/linux.out"
compared=$((compared + 1))
cmp -s "$work/linux.out" "$work/console.out" ||
    fail "on a console the text shows as \"$(cat "$work/console.out")\", not \"$(cat "$work/linux.out")\""

((status == 0)) && echo "filter: the Windows filter and the Linux filter agree on all $compared runs"
exit "$status"
