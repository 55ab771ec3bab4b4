# Source it first, with the script's own arguments: runs the script again
# on a session bus of its own (with the accessibility bus that at-spi2-core
# starts on it), ended with the script, unless it already runs on one.
if [[ -z ${QUILLTHORN_TEST_SESSION_BUS:-} ]]; then
    command -v dbus-run-session >/dev/null ||
        { echo "FAIL: dbus-run-session is not installed (script/bootstrap installs it)" >&2; exit 1; }
    # (dbus-daemon warns that it may not raise its file limit; it needs none.)
    exec env QUILLTHORN_TEST_SESSION_BUS=1 dbus-run-session -- bash "$0" "$@" 2> >(grep --line-buffered -v 'Failed to set fd limit' >&2)
fi
