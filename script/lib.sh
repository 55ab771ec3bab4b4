# The helpers that the scripts in script/ share, each written once. A script
# sources it from the top of the tree:
#
#     cd "$(dirname "$0")/.."
#     source script/lib.sh
#
# Messages are named after the script that sources it ("bootstrap: ...").

script_name=${0##*/}

# as_root COMMAND [ARGUMENT...]: runs the command as root, through sudo when
# the script is not run as root.
as_root() {
    if [[ $(id -u) -eq 0 ]]; then
        "$@"
    else
        sudo "$@"
    fi
}

# apt_get ARGUMENT...: apt-get as root, asking nothing, and waiting up to ten
# minutes for another apt-get or dpkg to let go of the package database.
apt_get() {
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=600 "$@"
}

# is_installed PACKAGE: whether the Debian package is installed.
is_installed() {
    [[ $(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true) == "install ok installed" ]]
}

# installed_version PACKAGE: prints the installed version of the package.
installed_version() {
    dpkg-query -W -f='${Version}' "$1"
}

# fail MESSAGE...: says on standard error what went wrong, and exits 1.
fail() {
    echo "$script_name: $*" >&2
    exit 1
}

# step MESSAGE...: announces a step on standard error, with the seconds since
# the script started and the machine's load, so that a log shows where the
# time went.
step() {
    echo "== $script_name: $* ($SECONDS s, load average $(cut -d ' ' -f 1-3 /proc/loadavg))" >&2
}
