# Shared by the tests that start the real program: a scratch directory,
# cleanup of everything started, failure reports, waiting, and a private X
# server. Source it; it sets `work` and XDG_RUNTIME_DIR.

work=$(mktemp -d)
# What the test started, as "PID START": the process's start time (in clock
# ticks since boot) tells it from a later process given the same number once
# it has ended, as happens within minutes on a busy machine.
started=()
# The sockets of what the test starts (a display, a session's services)
# live in the scratch directory.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# On a private session bus (session_bus.sh), the test and what the bus
# starts for it (the accessibility bus, settings daemons) keep their
# settings in the scratch directory too, never in the user's home.
if [[ -n ${QUILLTHORN_TEST_SESSION_BUS:-} ]]; then
    export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
    export GSETTINGS_BACKEND=memory
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
    dbus-update-activation-environment XDG_RUNTIME_DIR HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME \
        GSETTINGS_BACKEND
fi
# start_time PID: the process's start time, or nothing once it has ended.
start_time() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    stat=${stat##*) }
    # Field 22 of the line; the 20th after the command's name.
    awk '{ print $20 }' <<<"$stat"
}
# remember_started PID: has cleanup end the process.
remember_started() {
    started+=("$1 $(start_time "$1")")
}
# Whether process PID, started at START, has ended (it may wait, a zombie, to
# be reaped), or another process now has its number.
ended() {
    local state now
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null) || return 0
    now=$(start_time "$1")
    [[ ${state%% *} == Z || $now != "$2" ]]
}
# Ends what was started, last first, and removes the scratch directory; what
# does not end within five seconds of being asked is killed. A process that
# has already ended is left alone, and so is whatever now has its number.
# Ending the X server also ends xclip, which stays to serve its selection.
cleanup() {
    set +e
    local i pid since
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        read -r pid since <<<"${started[i]}"
        ended "$pid" "$since" && continue
        kill "$pid" 2>/dev/null
        wait_for 5 ended "$pid" "$since" || { ended "$pid" "$since" || kill -KILL "$pid" 2>/dev/null; }
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

# fail MESSAGE: reports the failure, runs the script's on_failure if it has
# one, shows the program's messages when there are any, and stops.
fail() {
    echo "FAIL: $*" >&2
    if declare -F on_failure >/dev/null; then on_failure; fi
    [[ -s $work/program.log ]] && { echo "--- the program's messages:" >&2; cat "$work/program.log" >&2; }
    exit 1
}

# keep_failure_screenshot SCREENSHOT.png: on a failure, the window as it was
# is saved beside the screenshot, as SCREENSHOT-failure.png.
keep_failure_screenshot() {
    failure_screenshot="${1%.png}-failure.png"
    on_failure() {
        if [[ -n ${window:-} ]]; then
            import -window "$window" "$failure_screenshot" 2>/dev/null &&
                echo "the window at the failure: $failure_screenshot" >&2
        fi
    }
}

# need TOOL...: fails unless each tool is installed.
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (script/bootstrap installs it)"
    done
}

# wait_for SECONDS COMMAND...: runs COMMAND every tenth of a second until it
# succeeds; fails after SECONDS.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# start_xvfb [WIDTHxHEIGHT]: starts a private X server at 96 dots per inch,
# its screen 1280x1024 unless given, and points DISPLAY at it. Xvfb picks a
# free display itself and writes its number once it is ready. It does not
# reset when its last client leaves, as a server resetting refuses a program
# that connects meanwhile ("could not connect to display").
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -dpi 96 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    remember_started $!
    wait_for 20 test -s "$work/display" || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
    export DISPLAY=":$(head -n 1 "$work/display")"
    xdpyinfo >/dev/null 2>&1 || { cat "$work/xvfb.log" >&2; fail "Xvfb started on $DISPLAY but does not answer there"; }
}

# start_window_manager: starts xfwm4, a window manager that frames each window
# with a title bar and borders as a desktop's does (without compositing), and
# waits until it manages the screen.
# Needs a session bus, for its settings daemon. It stays off the
# accessibility bus, so that a screen reader there hears the program alone.
start_window_manager() {
    NO_AT_BRIDGE=1 xfwm4 --compositor=off --sm-client-disable >"$work/window_manager.log" 2>&1 &
    remember_started $!
    wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
        { cat "$work/window_manager.log" >&2; fail "xfwm4 did not start"; }
}

# frame_geometry WINDOW: the window's frame, title bar and borders included,
# as "x y width height" in screen coordinates (the window itself where no
# window manager frames it).
frame_geometry() {
    local x y width height left=0 right=0 top=0 bottom=0 extents
    read -r x y width height < <(xwininfo -id "$1" | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }')
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = //p')
    [[ -n $extents ]] && IFS=', ' read -r left right top bottom <<<"$extents"
    echo $((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))
}

# start_program PROGRAM: starts the program in the background, its messages
# in $work/program.log, and sets program_pid.
start_program() {
    "$1" >"$work/program.log" 2>&1 &
    program_pid=$!
    remember_started "$program_pid"
}

# The window's X id once it is shown; fails if the program ends first.
window_title='Quillthorn | Velmorrow Productions, Oskavel LLC'
find_window() {
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before its window appeared"
    window=$(xdotool search --onlyvisible --name "^${window_title//|/\\|}\$" 2>/dev/null | head -n 1)
    [[ -n $window ]]
}

# Where a colour is drawn in the window: the centre and the top of the box
# around its pixels, as "x y top", in screen coordinates.
locate() {
    import -window "$window" -depth 8 txt:- 2>/dev/null | awk -v colour="$1" '
        index($0, colour) {
            split($1, at, /[,:]/)
            x = at[1] + 0; y = at[2] + 0
            if (!found || x < left) left = x
            if (!found || x > right) right = x
            if (!found || y < top) top = y
            if (!found || y > bottom) bottom = y
            found = 1
        }
        END { if (found) print int((left + right) / 2), int((top + bottom) / 2), top; else exit 1 }'
}

# colour_box IMAGE COLOUR [LEAST]: the box around the rows and columns of
# IMAGE that hold at least LEAST (default 1) pixels of COLOUR ("#RRGGBB"), as
# "left top right bottom"; fails where there are none.
colour_box() {
    convert "$1" -alpha off -depth 8 txt:- | awk -v colour="$2" -v least="${3:-1}" '
        index(toupper($0), colour) {
            split($1, at, /[,:]/)
            row[at[2] + 0]++
            column[at[1] + 0]++
        }
        END {
            for (y in row) if (row[y] >= least) {
                if (!t || y + 0 < top) top = y + 0
                if (!t || y + 0 > bottom) bottom = y + 0
                t = 1
            }
            for (x in column) if (column[x] >= least) {
                if (!l || x + 0 < left) left = x + 0
                if (!l || x + 0 > right) right = x + 0
                l = 1
            }
            if (t && l) print left, top, right, bottom; else exit 1
        }'
}
