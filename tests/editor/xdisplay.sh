# SPDX-License-Identifier: MIT
# What the real-window tests share, sourced by them: waiting, finding windows, an Xvfb display
# of their own, and the processes they start, reported on failure and ended at exit. Each sets
# $work (a temporary folder) before starting the display; a process's log is $work/NAME.log.
#
# Waits last as long as the test may: CTest passes its TIMEOUT in TEST_TIMEOUT_SECONDS, and a
# wait gives up some seconds before it, so that the script itself reports what it saw instead
# of being killed without a word.
test_deadline=$((SECONDS + ${TEST_TIMEOUT_SECONDS:-180} - 15))

started_pids=()
started_names=()
# started PID NAME: PID ended at exit, and reported on failure as NAME, with $work/NAME.log.
started() {
    started_pids+=("$1")
    started_names+=("$2")
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# until_true COMMAND...: runs COMMAND until it succeeds, until the test's deadline.
until_true() {
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$test_deadline" ] || return 1
        sleep 0.1
    done
}

# is_running PID: PID is a child of this script that has not exited. A pid that has exited may
# already be another process's, so nothing is signalled without this.
is_running() {
    local state parent
    read -r state parent < <(ps -o stat=,ppid= -p "$1" 2>/dev/null) || return 1
    [ "$parent" = "$$" ] && [ "${state#Z}" = "$state" ]
}

# xdotool, held to the test's deadline: --sync waits for a change that may never come.
xdotool() {
    local status=0
    timeout "$((test_deadline > SECONDS ? test_deadline - SECONDS : 1))" xdotool "$@" || status=$?
    [ "$status" -ne 124 ] || fail "xdotool $* did not return within the test's time"
    return "$status"
}

# The one visible window whose whole title is $1.
window_titled() { xdotool search --onlyvisible --name "^$1\$" | head -n 1; }
has_window_titled() { [ -n "$(window_titled "$1")" ]; }
has_no_window_titled() { ! has_window_titled "$1"; }
has_ended() { ! is_running "$1"; }

# await_window PID TITLE: until a window titled TITLE shows, while PID, which is to show it or
# is needed for it, still runs.
await_window() {
    until has_window_titled "$2"; do
        is_running "$1" || fail "pid $1 ended before a window titled '$2' showed"
        [ "$SECONDS" -lt "$test_deadline" ] || fail "no window titled '$2' within the test's time"
        sleep 0.1
    done
}

# How each started process stands, and what each wrote.
report_processes() {
    local i pid state
    for i in "${!started_pids[@]}"; do
        pid=${started_pids[i]}
        if is_running "$pid"; then
            state="still running"
        else
            state=0
            wait "$pid" 2>/dev/null || state=$?
            # 127: waited for already, by the script.
            [ "$state" -eq 127 ] && state=ended || state="ended, status $state"
        fi
        echo "${started_names[i]} (pid $pid): $state" >&2
    done
    local answers=no
    [ -n "${DISPLAY:-}" ] && timeout 5 xdpyinfo >/dev/null 2>&1 && answers=yes
    echo "display ${DISPLAY:-none} answers: $answers; X sockets: $(ls /tmp/.X11-unix 2>/dev/null | tr '\n' ' ')" >&2
    # What was on the screen instead of the window waited for.
    if [ "$answers" = yes ]; then
        echo "windows shown, by title:" >&2
        timeout 5 xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | sed 's/^/  /' >&2 || true
    fi
    local name shown=" "
    for name in "${started_names[@]}"; do
        [[ "$shown" == *" $name "* || ! -e "$work/$name.log" ]] && continue
        shown+="$name "
        echo "$name.log:" >&2
        cat "$work/$name.log" >&2
    done
}

# The EXIT trap: on failure the report; then every started process ended and $work removed.
finish() {
    local status=$? pid
    [ "$status" -eq 0 ] || report_processes
    for pid in "${started_pids[@]}"; do
        if is_running "$pid"; then
            kill -9 "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}

# start_display: Xvfb started, $DISPLAY set. -noreset: without it the server resets as its last
# client leaves, and refuses whoever connects meanwhile, as an editor started just after
# xdpyinfo or after its predecessor was killed; Qt's xcb platform then aborts.
start_display() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" \
        2>"$work/Xvfb.log" &
    xvfb_pid=$!
    started "$xvfb_pid" Xvfb
    until_true test -s "$work/display" || fail "Xvfb gave no display number"
    export DISPLAY=":$(cat "$work/display")"
    until_true xdpyinfo || fail "no X display at $DISPLAY"
}
