#!/usr/bin/env bash
# The Windows filter under Wine, as a Windows user calls it:
#   - "/?" prints the help, as --help does, and exits 0;
#   - a file saved as UTF-16 with its byte-order mark (Notepad's "Unicode",
#     little-endian, and its big-endian form), named on the command line or
#     on standard input, renders to the same bytes as its UTF-8 form, and
#     those are the Linux filter's bytes for the UTF-8 form.
# Usage: filter_conventions.sh WINDOWS.EXE LINUX-FILTER TEXT   (WINEPREFIX set)
#   TEXT  a UTF-8 text, of several lines and more than one script
set -euo pipefail

windows=$1
linux=$2
text=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
# run OUTPUT [ARGUMENT...]: the Windows filter, its standard output in
# OUTPUT; prints its exit status.
run() {
    local output=$1 code=0
    shift
    wine "$windows" "$@" >"$output" 2>"$work/stderr" || code=$?
    echo "$code"
}

[[ $(run "$work/help" --help) == 0 ]] || fail "--help exited with status $(run "$work/help" --help)"
code=$(run "$work/question" '/?')
[[ $code == 0 ]] || fail "/? exited with status $code: $(cat "$work/stderr")"
cmp -s "$work/help" "$work/question" || fail "/? does not print what --help prints: $(head -c 200 "$work/question")"

"$linux" "$text" >"$work/expected"
for encoding in UTF-16LE UTF-16BE; do
    # The byte-order mark first, as Notepad writes it.
    printf '\xef\xbb\xbf' | cat - "$text" | iconv -f UTF-8 -t "$encoding" >"$work/$encoding.txt"
    code=$(run "$work/$encoding.out" "$(winepath -w "$work/$encoding.txt")")
    [[ $code == 0 ]] || fail "a $encoding file exited with status $code: $(cat "$work/stderr")"
    cmp -s "$work/expected" "$work/$encoding.out" || fail "a $encoding file does not render as its UTF-8 form"
    code=$(run "$work/$encoding.stdin.out" <"$work/$encoding.txt")
    [[ $code == 0 ]] || fail "$encoding on standard input exited with status $code: $(cat "$work/stderr")"
    cmp -s "$work/expected" "$work/$encoding.stdin.out" ||
        fail "$encoding on standard input does not render as its UTF-8 form"
done

((status == 0)) && echo "filter conventions: /? prints the help; UTF-16 (both byte orders) renders as UTF-8"
exit "$status"
