# SPDX-License-Identifier: MIT
# What the real-window tests share, sourced by them: waiting, finding windows, and an Xvfb
# display of their own. Each sets $work (a temporary folder) before starting the display.

fail() { echo "FAIL: $*" >&2; exit 1; }

# until_true SECONDS COMMAND...: runs COMMAND until it succeeds, for at most SECONDS.
until_true() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# The one visible window whose whole title is $1.
window_titled() { xdotool search --onlyvisible --name "^$1\$" | head -n 1; }
has_window_titled() { [ -n "$(window_titled "$1")" ]; }

# start_display: Xvfb started, $DISPLAY and $xvfb_pid set.
start_display() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    until_true 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(cat "$work/display")"
    until_true 20 xdpyinfo || fail "no X display at $DISPLAY"
}
