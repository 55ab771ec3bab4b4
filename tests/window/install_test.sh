#!/usr/bin/env bash
# Installs the build into scratch prefixes, one component at a time as a
# packager does, and checks what lands where: the filter alone with no Qt,
# then the desktop program with its desktop entry, icons, metadata and
# manual page. The build's own install manifests are left as they were.
# Usage: install_test.sh BUILD_DIR SCRATCH_DIR
# Needs desktop-file-validate, appstreamcli, man and ImageMagick's identify.
set -euo pipefail

build=$1
scratch=$2
greeting="Hello, my friend! How are you?"
rendering="Hail, my fellow! How art thou?"

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli man identify objdump; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (script/bootstrap installs it)"
done

# cmake --install writes install_manifest*.txt into the build; a user's
# own manifest (their record for uninstalling) must survive this test.
saved=$(mktemp -d)
cleanup() {
    rm -f "$build"/install_manifest*.txt
    cp -p "$saved"/* "$build"/ 2>/dev/null || true
    rm -rf "$saved"
}
shopt -s nullglob
manifests=("$build"/install_manifest*.txt)
((${#manifests[@]} == 0)) || cp -p "${manifests[@]}" "$saved"/
trap cleanup EXIT

install_component() {  # PREFIX COMPONENT
    rm -rf "$1"
    cmake --install "$build" --prefix "$1" --component "$2" >/dev/null
}

# Man pages: no warning from groff, and the version in the footer.
check_manual() {  # FILE
    [[ -f $1 ]] || fail "${1#"$scratch"/} is not installed"
    local warnings
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "${1##*/} has groff warnings: $warnings"
    grep -q "^\.TH .*\"Quillthorn $version\"" "$1" || fail "${1##*/} does not name version $version"
}

echo "The filter alone"
filter=$scratch/filter
install_component "$filter" filter
version=$("$filter/bin/quillthorn-translate" --version) || fail "--version failed"
version=${version%%$'\n'*}  # the first line: program (package) version
version=${version##* }
[[ $("$filter/bin/quillthorn-translate" <<<"$greeting") == "$rendering" ]] || fail "the installed filter does not render the greeting"
check_manual "$filter/share/man/man1/quillthorn-translate.1"
for doc in LICENSE README.md CHANGELOG.md; do
    [[ -f $filter/share/doc/quillthorn-translate/$doc ]] || fail "the filter comes without $doc"
done
unexpected=$(cd "$filter" && find . -type f | sort | grep -Ev '^\./(bin/quillthorn-translate|share/man/man1/quillthorn-translate\.1|share/doc/quillthorn-translate/(LICENSE|README\.md|CHANGELOG\.md))$' || true)
[[ -z $unexpected ]] || fail "the filter component installs more than the filter: $unexpected"
! objdump -p "$filter/bin/quillthorn-translate" | grep -q 'NEEDED.*Qt' || fail "the filter links Qt"

echo "The desktop program"
desktop=$scratch/desktop
install_component "$desktop" desktop
[[ -x $desktop/bin/quillthorn ]] || fail "bin/quillthorn is not installed"
[[ ! -e $desktop/bin/quillthorn-translate ]] || fail "the desktop component installs the filter too"
check_manual "$desktop/share/man/man1/quillthorn.1"
for doc in LICENSE README.md CHANGELOG.md; do
    [[ -f $desktop/share/doc/quillthorn/$doc ]] || fail "$doc is not in share/doc/quillthorn"
done

entry=$desktop/share/applications/quillthorn.desktop
[[ -f $entry ]] || fail "the desktop entry is not installed"
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
for key in Type=Application Name=Quillthorn Exec=quillthorn Icon=quillthorn; do
    grep -qx "$key" "$entry" || fail "the desktop entry lacks $key"
done

metainfo=$desktop/share/metainfo/quillthorn.metainfo.xml
[[ -f $metainfo ]] || fail "the AppStream metadata is not installed"
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || true
! grep -q '^E:' <<<"$report" || fail "the AppStream metadata has errors: $report"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the AppStream metadata has no release $version"
grep -q '<launchable type="desktop-id">quillthorn.desktop</launchable>' "$metainfo" ||
    fail "the AppStream metadata does not name the desktop entry"

# The icon the entry names, at every size a desktop looks for, each image as
# large as its folder says.
icons=$desktop/share/icons/hicolor
[[ -f $icons/scalable/apps/quillthorn.svg ]] || fail "the scalable icon is not installed"
for size in 16 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/quillthorn.png
    [[ -f $png ]] || fail "the $size pixel icon is not installed"
    [[ $(identify -format '%wx%h' "$png") == "${size}x${size}" ]] || fail "${size}x${size}/apps/quillthorn.png is $(identify -format '%wx%h' "$png")"
done

echo "Both, as cmake --install does by default"
both=$scratch/both
rm -rf "$both"
cmake --install "$build" --prefix "$both" >/dev/null
for program in quillthorn quillthorn-translate; do
    [[ -x $both/bin/$program ]] || fail "bin/$program is not installed"
done
echo PASS
