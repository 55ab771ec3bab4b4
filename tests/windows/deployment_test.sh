#!/usr/bin/env bash
# Checks an installed Windows folder against what its programs load, by
# reading the PE import tables (x86_64-w64-mingw32-objdump -p) from both
# executables and the Qt plugins, and following them through every DLL
# shipped:
#   - every DLL imported is shipped beside the programs, unless it is part of
#     Windows (found in the system folder of a fresh Wine prefix, SYSTEM32,
#     or an API set, api-ms-win-* and ext-ms-*);
#   - every DLL shipped is imported by something (a plugin counts as needed:
#     Qt loads it by its folder);
#   - the licence texts are there.
# Usage: deployment_test.sh FOLDER SYSTEM32
set -euo pipefail

folder=$1
system32=$2
objdump=x86_64-w64-mingw32-objdump
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
lower() { tr '[:upper:]' '[:lower:]'; }
imports() { "$objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p' | lower; }

# What is shipped: DLLs beside the programs, plugins in their folders.
mapfile -t shipped < <(cd "$folder" && find . -maxdepth 1 -iname '*.dll' -printf '%f\n' | lower | sort)
mapfile -t plugins < <(cd "$folder" && find . -mindepth 2 -iname '*.dll' -printf '%P\n' | sort)
declare -A is_shipped=()
for dll in "${shipped[@]}"; do is_shipped[$dll]=1; done
for program in quillthorn.exe quillthorn-translate.exe; do
    [[ -f $folder/$program ]] || fail "$program is not in $folder"
done
[[ -f $folder/platforms/qwindows.dll ]] || fail "the Windows platform plugin (platforms/qwindows.dll) is missing"
[[ -f $folder/styles/qwindowsvistastyle.dll ]] || fail "the Windows style plugin (styles/qwindowsvistastyle.dll) is missing"

# Follows the imports from the programs and the plugins.
declare -A needed=() seen=()
queue=(quillthorn.exe quillthorn-translate.exe "${plugins[@]}")
while ((${#queue[@]} > 0)); do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    [[ -n ${seen[$file]:-} ]] && continue
    seen[$file]=1
    while read -r dll; do
        [[ -z $dll ]] && continue
        if [[ -n ${is_shipped[$dll]:-} ]]; then
            needed[$dll]=1
            queue+=("$(cd "$folder" && find . -maxdepth 1 -iname "$dll" -printf '%f\n')")
        elif [[ $dll == api-ms-win-* || $dll == ext-ms-* || -n $(find "$system32" -maxdepth 1 -iname "$dll") ]]; then
            :  # part of Windows (API sets are names the loader maps, with no file of their own)
        else
            fail "$file imports $dll, which is neither shipped nor part of Windows"
        fi
    done < <(imports "$folder/$file")
done
for dll in "${shipped[@]}"; do
    [[ -n ${needed[$dll]:-} ]] || fail "$dll is shipped but nothing loads it"
done

for text in LICENSE THIRD-PARTY.txt licenses/Qt-LGPL-3.0-only.txt licenses/ICU-LICENSE.txt \
            licenses/MinGW-GCC-runtime-copyright.txt licenses/MinGW-w64-copyright.txt; do
    [[ -s $folder/$text ]] || fail "the licence text $text is missing"
done

((status == 0)) && echo "deployment: ${#shipped[@]} DLLs and ${#plugins[@]} plugins shipped, each needed; every import found"
exit "$status"
