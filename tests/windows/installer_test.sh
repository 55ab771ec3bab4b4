#!/usr/bin/env bash
# The per-user installer under Wine, as a user and a deployment script meet
# it, in this order:
#   1. silently into a folder it cannot write (as a user's aim at Program
#      Files): it fails with status 2 and leaves no file, shortcut, entry or
#      PATH entry;
#   2. silently, with /PATH=yes, over a user PATH of 3,000 characters: the
#      files of the install folder, the shortcut, the entry (and no web
#      addresses in it), the folder at the PATH's end; the installed program
#      used by the keyboard alone (window_walk.sh);
#   3. again, with its pages, cancelled on the first one: status 1, and the
#      installed copy is exactly as it was and works;
#   4. again, with its pages at 150 % (144 dots per inch), through to the
#      finish page: it repairs the copy in place (screenshot of the finish
#      page);
#   5. again, silently, over a copy with a file that an earlier version
#      listed and this one has not, and a file of the user's: the first goes,
#      the second stays;
#   6. again, silently, while one of the install folder's folders cannot be
#      written, so that it fails half-way: status 2, and every file it had
#      replaced is put back;
#   7. the entry's QuietUninstallString: once it returns, the folder, the
#      shortcut and the entry are gone, and the user's PATH is as it was,
#      type included.
# Usage: installer_test.sh INSTALLER.EXE TREE SCREENSHOTS
#   TREE         the install folder's files as `cmake --install` makes them
#   SCREENSHOTS  the folder for installed.png and installer-finish.png
# WINEPREFIX set (tests/windows/wine_prefix.sh); needs what window_walk.sh
# needs, python3 and unshare (for a folder that cannot be written, even by
# root: a read-only mount in a namespace of the test's own).
set -euo pipefail

installer=$1
tree=$2
screenshots=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../window/session.sh"
source "$here/registry.sh"
need wine wineserver winepath Xvfb xdotool import python3 unshare

user_dir="$WINEPREFIX/drive_c/users/$(id -un)"
installed="$user_dir/AppData/Local/Programs/Quillthorn"
installed_windows="C:\\users\\$(id -un)\\AppData\\Local\\Programs\\Quillthorn"
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quillthorn.lnk"
entry='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillthorn'

# run_installer [ARGUMENT...]: runs the installer, prints its exit status.
run_installer() {
    local status=0
    wine "$installer" "$@" >/dev/null 2>&1 || status=$?
    echo "$status"
}
# The install folder as it stands: every file with its contents' hash.
snapshot() { (cd "$installed" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
entry_exists() { wine reg query "$entry" >/dev/null 2>&1; }
# A Wine server of its own for what follows. The first program that a
# server runs starts Wine's services, which stay and keep that program's
# output open: a no-op, with no output, starts them.
restart_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w
    wineserver -p
    wine cmd /c exit </dev/null >/dev/null 2>&1
}
# installer_in_read_only FOLDER [ARGUMENT...]: runs the installer with
# FOLDER mounted read-only for it alone, in a user and mount namespace of
# its own, with a Wine server of its own that sees the mount (Wine's server
# opens the files); prints the installer's exit status.
installer_in_read_only() {
    local folder=$1
    shift
    wineserver -k 2>/dev/null || true
    wineserver -w
    unshare --user --map-root-user --mount bash -c '
        mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" || exit 1
        shift
        wine cmd /c exit </dev/null >/dev/null 2>&1
        status=0
        wine "$@" >/dev/null 2>&1 || status=$?
        wineserver -k
        wineserver -w
        echo "$status"' bash "$folder" "$installer" "$@"
    restart_wine
}

echo "1. silently, into a folder it cannot write"
long=$(long_user_path)
set_user_path REG_EXPAND_SZ "$long"
# (/D= takes no quotes, and wine would quote a folder with a space.)
read_only="$work/lecture-seule"
mkdir -p "$read_only"
status=$(installer_in_read_only "$read_only" /S /PATH=yes "/D=$(winepath -w "$read_only")\\Quillthorn")
[[ $status == 2 ]] || fail "the installer into a read-only folder exited with status $status, not 2"
[[ -z $(ls -A "$read_only") ]] || fail "the failed installer left files: $(ls -A "$read_only")"
! entry_exists || fail "the failed installer left an entry among the installed programs"
[[ ! -e $shortcut ]] || fail "the failed installer left a shortcut"
[[ $(user_path) == "REG_EXPAND_SZ $long" ]] || fail "the failed installer changed the user's PATH"
echo "failed with status 2; no file, entry, shortcut or PATH entry"

echo "2. silently, with the folder on a PATH of ${#long} characters"
status=$(run_installer /S /PATH=yes)
[[ $status == 0 ]] || fail "the installer exited with status $status"
diff <(cd "$tree" && find . -type f | sort) <(cd "$installed" && find . -type f ! -name 'Uninstall.*' | sort) ||
    fail "the installer's files differ from the install folder's (above)"
[[ -f $shortcut ]] || fail "no Start-menu shortcut at $shortcut"
for value in "DisplayName|REG_SZ Quillthorn" "Publisher|REG_SZ Velmorrow Productions, Oskavel LLC" \
             "InstallLocation|REG_SZ $installed_windows" "DisplayIcon|REG_SZ $installed_windows\\quillthorn.exe,0" \
             "UninstallString|REG_SZ \"$installed_windows\\Uninstall.exe\"" \
             "QuietUninstallString|REG_SZ \"$installed_windows\\Uninstall.exe\" /S" \
             "URLInfoAbout|absent" "HelpLink|absent" "URLUpdateInfo|absent"; do
    [[ $(reg_value "$entry" "${value%%|*}") == "${value#*|}" ]] ||
        fail "the entry's ${value%%|*} is \"$(reg_value "$entry" "${value%%|*}")\", not \"${value#*|}\""
done
[[ $(reg_value "$entry" DisplayVersion) == "REG_SZ "[0-9]* ]] || fail "the entry has no DisplayVersion"
[[ $(user_path) == "REG_EXPAND_SZ $long;$installed_windows" ]] ||
    fail "the user's PATH is not as it was with the folder at its end: $(user_path | tail -c 200)"
"$here/window_walk.sh" "$installed/quillthorn.exe" "$screenshots/installed.png"
installed_copy=$(snapshot)

# The installer with its pages, on a private X server; its window, once it
# shows its first page.
start_xvfb 1366x768
# (NSIS ends its window's title with a space.)
installer_window() { window=$(xdotool search --onlyvisible --name '^Quillthorn Setup $' 2>/dev/null | head -n 1); [[ -n $window ]]; }
start_installer() {
    # Wine's desktop process keeps the display it started with: everything
    # ends first, so that it starts on this one.
    restart_wine
    program_pid=
    wine "$installer" >"$work/program.log" 2>&1 &
    program_pid=$!
    remember_started "$program_pid"
    wait_for 60 installer_window || fail "the installer's window did not appear"
}
keys() { xdotool windowfocus --sync "$window" key --delay 200 "$@"; }
# Once the installer has ended.
installer_status() {
    local status=0
    wait "$program_pid" || status=$?
    echo "$status"
}

echo "3. again, cancelled on its first page"
start_installer
keys Escape
# It asks whether to quit, in a box of the same title; Yes is the default.
question() {
    question=$(xdotool search --onlyvisible --name '^Quillthorn Setup$' 2>/dev/null | head -n 1)
    [[ -n $question ]]
}
wait_for 20 question || fail "Cancel did not ask whether to quit"
xdotool windowfocus --sync "$question" key Return
wait_for 30 eval '! kill -0 "$program_pid" 2>/dev/null' || fail "the installer did not end on Cancel"
status=$(installer_status)
[[ $status == 1 ]] || fail "the cancelled installer exited with status $status, not 1"
[[ $(snapshot) == "$installed_copy" ]] || fail "the cancelled installer changed the installed copy"
entry_exists && [[ -f $shortcut ]] || fail "the cancelled installer removed the entry or the shortcut"
printf 'Hello, my friend! How are you?' >"$work/greeting.txt"
[[ $(wine "$installed/quillthorn-translate.exe" "$work/greeting.txt") == "Hail, my fellow! How art thou?" ]] ||
    fail "the installed filter does not work after the cancelled installer"
echo "cancelled with status 1; the installed copy is as it was, and works"

echo "4. again, with its pages at 150 %, repairing the installed copy"
rm "$installed/quillthorn-translate.exe"
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
start_installer
# The licence (I Agree), the components, the folder (Install): each
# page's default button.
keys Return
sleep 1
keys Return
sleep 1
keys Return
# The finish page shows the banner: a large field of the feather's blue,
# which the other pages show only in the few pixels of the icon.
finish_page() { (($(import -window "$window" -depth 8 txt:- 2>/dev/null | grep -ci '#1B3A5C') > 10000)); }
wait_for 120 finish_page || fail "the installer did not reach its finish page"
import -window "$window" "$screenshots/installer-finish.png" || fail "could not save the screenshot"
echo "screenshot: $screenshots/installer-finish.png"
restart_wine
wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
[[ $(snapshot) == "$installed_copy" ]] || fail "the repaired copy differs from the installed one"
echo "repaired in place"

echo "5. again, silently, over a file an earlier version had"
printf 'an earlier version'"'"'s\n' >"$installed/earlier.dll"
wine reg add "$entry\\Files" /v earlier.dll /d "" /f >/dev/null 2>&1
printf 'mine\n' >"$installed/notes.txt"
status=$(run_installer /S)
[[ $status == 0 ]] || fail "the installer over an installed copy exited with status $status"
[[ ! -e $installed/earlier.dll ]] || fail "the installer left the file an earlier version had"
[[ -f $installed/notes.txt ]] || fail "the installer removed a file of the user's"
rm "$installed/notes.txt"
[[ $(snapshot) == "$installed_copy" ]] || fail "the copy installed over the earlier one differs"
[[ $(user_path) == "REG_EXPAND_SZ $long;$installed_windows" ]] || fail "installing again changed the PATH entry"
echo "upgraded in place: the earlier version's file went, the user's stayed"

echo "6. again, silently, failing half-way"
# Files are installed in the order of their names: LICENSE before
# platforms\, which cannot be written. A mark in LICENSE tells the copy
# that was installed from the one the installer would put there.
printf 'mark\n' >>"$installed/LICENSE"
marked_copy=$(snapshot)
status=$(installer_in_read_only "$installed/platforms" /S)
[[ $status == 2 ]] || fail "the installer that could not write a folder exited with status $status, not 2"
[[ $(snapshot) == "$marked_copy" ]] || fail "the failed installer did not put back the files it replaced"
entry_exists && [[ -f $shortcut ]] || fail "the failed installer removed the entry or the shortcut"
echo "failed with status 2; every file put back"
cp "$tree/LICENSE" "$installed/LICENSE"

echo "7. the quiet uninstall"
quiet=$(reg_value "$entry" QuietUninstallString)
[[ $quiet =~ ^REG_SZ\ \"([^\"]+)\"\ /S$ ]] || fail "QuietUninstallString reads \"$quiet\""
wine "$(winepath -u "${BASH_REMATCH[1]}")" /S || fail "the quiet uninstall exited with status $?"
[[ ! -e $installed ]] || { find "$installed" >&2; fail "when the quiet uninstall returned, the folder was still there"; }
[[ ! -e $shortcut ]] || fail "when the quiet uninstall returned, the shortcut was still there"
! entry_exists || fail "when the quiet uninstall returned, the entry was still there"
[[ $(user_path) == "REG_EXPAND_SZ $long" ]] ||
    fail "the user's PATH is not as it was before the install: $(user_path | tail -c 200)"
unset_user_path
echo "uninstalled: nothing left, and the user's PATH of ${#long} characters is as it was"
echo "PASS"
