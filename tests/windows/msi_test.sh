#!/usr/bin/env bash
# The MSI under Wine, as an administrator deploys it:
#   1. msiexec /i PACKAGE /qn installs it for every user (ALLUSERS=1): the
#      install folder's files in Program Files\Quillthorn, the Start-menu
#      shortcut, an entry among the machine's installed programs (with no
#      web addresses); the installed program used by the keyboard alone
#      (window_walk.sh);
#   2. a later version (this package with its version raised, as the next
#      release's would be built) replaces it: one entry, the later one; and
#      this version, installed after it, refuses to replace it;
#   3. msiexec /x /qn removes it: no file, folder, shortcut, entry or
#      cached package is left.
# Usage: msi_test.sh PACKAGE.msi TREE SCREENSHOT.png
#   TREE  the install folder's files as `cmake --install` makes them
# WINEPREFIX set (tests/windows/wine_prefix.sh); needs msitools (msiinfo,
# msibuild) and what window_walk.sh needs.
set -euo pipefail

package=$1
tree=$2
screenshot=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/registry.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

drive_c=$WINEPREFIX/drive_c
installed="$drive_c/Program Files/Quillthorn"
# Windows puts a per-machine package's shortcuts in the shared Start menu
# (ProgramData); Wine 8's msiexec puts them in the user's.
shortcut="$drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quillthorn.lnk"
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
property() { msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' -v name="$2" '$1 == name { print $2 }'; }
product=$(property "$package" ProductCode)
version=$(property "$package" ProductVersion)
entry="$uninstall\\$product"
# msiexec ARGUMENT...: prints its exit status.
msiexec() {
    local status=0
    wine msiexec "$@" >/dev/null 2>&1 || status=$?
    echo "$status"
}
cached_packages() {
    if [[ -d $drive_c/windows/Installer ]]; then find "$drive_c/windows/Installer" -maxdepth 1 -iname '*.msi' | sort; fi
}
cached_before=$(cached_packages)

echo "1. msiexec /i /qn, for every user"
[[ $(property "$package" ALLUSERS) == 1 ]] || fail "the package does not install for every user (ALLUSERS)"
status=$(msiexec /i "$(winepath -w "$package")" /qn)
[[ $status == 0 ]] || fail "msiexec /i exited with status $status"
diff <(cd "$tree" && find . -type f | sort) <(cd "$installed" && find . -type f | sort) ||
    fail "the MSI's files differ from the install folder's (above)"
[[ -f $shortcut ]] || fail "no shortcut in the Start menu at $shortcut"
for value in "DisplayName|REG_SZ Quillthorn" "DisplayVersion|REG_SZ $version" \
             "Publisher|REG_SZ Velmorrow Productions, Oskavel LLC"; do
    [[ $(reg_value "$entry" "${value%%|*}") == "${value#*|}" ]] ||
        fail "the entry's ${value%%|*} is \"$(reg_value "$entry" "${value%%|*}")\", not \"${value#*|}\""
done
# (Wine's msiexec writes the values that the package leaves out as empty.)
for name in URLInfoAbout HelpLink URLUpdateInfo; do
    [[ $(reg_value "$entry" $name) == @(absent|"REG_SZ ") ]] ||
        fail "the entry names a web address: $name is \"$(reg_value "$entry" $name)\""
done
"$here/window_walk.sh" "$installed/quillthorn.exe" "$screenshot"

echo "2. a later version replaces it; this one does not replace the later"
# The next release's package differs from this one in its version, its
# product code and its package code, and in the versions its upgrade table
# names; the upgrade code stays.
later="$work/later.msi"
cp "$package" "$later"
later_version=${version%.*}.$((${version##*.} + 1))
later_product='{6D2F1B0E-3C4A-5B6D-8E9F-0A1B2C3D4E5F}'
upgrade_code=$(property "$package" UpgradeCode)
upgrade_row() { echo "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`$1\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$upgrade_code', '$later_version', $2, '$3')"; }
msibuild "$later" -q "UPDATE \`Property\` SET \`Value\` = '$later_version' WHERE \`Property\` = 'ProductVersion'" \
    -q "UPDATE \`Property\` SET \`Value\` = '$later_product' WHERE \`Property\` = 'ProductCode'" \
    -q "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'WIX_UPGRADE_DETECTED'" \
    -q "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'WIX_DOWNGRADE_DETECTED'" \
    -q "$(upgrade_row VersionMax 1 WIX_UPGRADE_DETECTED)" -q "$(upgrade_row VersionMin 2 WIX_DOWNGRADE_DETECTED)" \
    -s Quillthorn "Velmorrow Productions, Oskavel LLC" "x64;1033" '{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}'
status=$(msiexec /i "$(winepath -w "$later")" /qn)
[[ $status == 0 ]] || fail "installing the later version exited with status $status"
! wine reg query "$entry" >/dev/null 2>&1 || fail "the later version left the earlier one's entry"
[[ $(reg_value "$uninstall\\$later_product" DisplayVersion) == "REG_SZ $later_version" ]] ||
    fail "the later version has no entry of its own"
[[ -f $installed/quillthorn.exe && -f $shortcut ]] || fail "the later version's files or shortcut are missing"
status=$(msiexec /i "$(winepath -w "$package")" /qn)
[[ $status != 0 ]] || fail "the earlier version installed over the later one"
! wine reg query "$entry" >/dev/null 2>&1 || fail "the earlier version added its entry beside the later one"
echo "replaced by $later_version, which $version does not replace (status $status)"

echo "3. msiexec /x /qn"
status=$(msiexec /x "$(winepath -w "$later")" /qn)
[[ $status == 0 ]] || fail "msiexec /x exited with status $status"
[[ ! -e $installed ]] || { find "$installed" >&2; fail "msiexec /x left the folder"; }
[[ ! -e $shortcut ]] || fail "msiexec /x left the shortcut"
! wine reg query "$uninstall\\$later_product" >/dev/null 2>&1 || fail "msiexec /x left the entry"
[[ $(cached_packages) == "$cached_before" ]] || fail "msiexec /x left a cached package in C:\\windows\\Installer"
echo "uninstalled: nothing left"
echo "PASS"
