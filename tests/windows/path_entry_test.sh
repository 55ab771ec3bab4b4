#!/usr/bin/env bash
# The installer's PATH helper (packaging/windows/path_entry.cpp) under Wine,
# on the user's PATH as the registry holds it: whatever else the PATH holds
# comes back exactly as it was, its order, separators and type included,
# once the folder is added and taken out again.
# Usage: path_entry_test.sh PATH-ENTRY.EXE   (WINEPREFIX set)
set -euo pipefail

helper=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/registry.sh"

folder='C:\Programmes à moi\Quillthorn'
status=0
# expect WHAT EXPECTED ACTUAL
expect() {
    [[ $2 == "$3" ]] && return
    echo "FAIL: $1:" >&2
    echo "  expected: $2" >&2
    echo "  got:      $3" >&2
    status=1
}
# helper COMMAND FOLDER: runs the helper, prints its exit status.
helper() {
    local code=0
    wine "$helper" "$1" "$2" >/dev/null 2>&1 || code=$?
    echo "$code"
}

long=$(long_user_path)
# A round trip: CASE TYPE PATH, then the PATH with the folder in it.
while IFS='|' read -r name type path added; do
    [[ $path == LONG ]] && path=$long added="$long;$folder"
    if [[ $type == absent ]]; then unset_user_path; before=absent; else
        set_user_path "$type" "$path"
        before="$type $path"
    fi
    expect "$name: add" 0 "$(helper add "$folder")"
    expect "$name: the PATH with the folder" "${type/absent/REG_EXPAND_SZ} $added" "$(user_path)"
    if [[ $path == "$long" ]]; then expect "$name: add again" 1 "$(helper add "$folder")"; fi
    expect "$name: remove" 0 "$(helper remove "$folder")"
    expect "$name: the PATH as it was" "$before" "$(user_path)"
    if [[ $path == "$long" ]]; then expect "$name: remove again" 1 "$(helper remove "$folder")"; fi
done <<CASES
3,000 characters, spaces, non-ASCII letters, a variable|REG_EXPAND_SZ|LONG|
a PATH that ends with a separator|REG_EXPAND_SZ|C:\\A;C:\\B;|C:\\A;C:\\B;$folder;
a PATH of REG_SZ type|REG_SZ|C:\\A|C:\\A;$folder
no PATH at all|absent||$folder
CASES

# An entry that names the folder in another spelling counts as the folder:
# add leaves it alone, and remove takes it out wherever the user moved it.
set_user_path REG_EXPAND_SZ 'C:\A;c:\PROGRAMMES À MOI\quillthorn\;C:\B'
expect "named already: add" 1 "$(helper add "$folder")"
expect "named already: untouched" 'REG_EXPAND_SZ C:\A;c:\PROGRAMMES À MOI\quillthorn\;C:\B' "$(user_path)"
expect "moved to the middle: remove" 0 "$(helper remove "$folder")"
expect "moved to the middle: the rest" 'REG_EXPAND_SZ C:\A;C:\B' "$(user_path)"
set_user_path REG_EXPAND_SZ 'C:\A;%USERPROFILE%\Tools'
expect "named through a variable: add" 1 "$(helper add "C:\\users\\$(id -un)\\Tools")"

expect "usage error" 2 "$(helper change "$folder")"
expect "a folder with a separator" 2 "$(helper add 'C:\a;b')"

unset_user_path
((status == 0)) && echo "path-entry: PATH edits give back the rest exactly"
exit "$status"
