#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Folivant killed with SIGKILL in a real X window under Xvfb, as the out-of-memory killer or a
# lost session would kill it: what was typed is in the journal within moments, and the next
# start offers it back, for a named and an untitled document. A second Folivant on a file that a
# live one has open is warned.
# usage: crashrecovery.sh PATH_TO_FOLIVANT
set -euo pipefail
folivant=$1
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
pids=()
cleanup() {
    local status=$?
    # What the editors wrote is the only trace of why one did not show its window.
    if [ "$status" -ne 0 ]; then
        echo "Folivant wrote:" >&2
        cat "$work/folivant.log" >&2 || true
        local alive=no
        [ -n "${xvfb_pid:-}" ] && kill -0 "$xvfb_pid" 2>/dev/null && alive=yes
        echo "Xvfb (display ${DISPLAY:-none}, running: $alive; sockets: $(ls /tmp/.X11-unix 2>/dev/null | tr '\n' ' ')) wrote:" >&2
        cat "$work/xvfb.log" >&2 || true
    fi
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

source "$here/xdisplay.sh"
journals_hold() { python3 "$here/journaltext.py" "$work/state/Folivant" | grep -qF "$1"; }

start_display
pids+=("$xvfb_pid")
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state QT_QPA_PLATFORM=xcb
unset XDG_CURRENT_DESKTOP QT_QPA_PLATFORMTHEME

# start TITLE [FILE]: Folivant started, its window titled TITLE; sets $app and $main.
start() {
    "$folivant" "${@:2}" 2>>"$work/folivant.log" &
    app=$!
    pids+=("$app")
    until_true 30 has_window_titled "$1" || fail "no window titled '$1'"
    main=$(window_titled "$1")
}

# Named: typed, killed, offered back, saved.
printf 'first line\n' >"$work/notes.txt"
start "notes.txt - Folivant" "$work/notes.txt"
xdotool windowfocus --sync "$main"
xdotool key ctrl+End
xdotool type --delay 20 "typed before the crash"
until_true 10 journals_hold "typed before the crash" || fail "the journal does not hold the text"
kill -9 "$app"
wait "$app" 2>/dev/null || true

start "Folivant" "$work/notes.txt" # the question comes before the window's title is set
xdotool windowfocus --sync "$main"
xdotool key Return # Recover is the default
until_true 10 has_window_titled "notes.txt\\* - Folivant" || fail "not recovered as modified"
xdotool windowfocus --sync "$(window_titled "notes.txt\\* - Folivant")"
xdotool key ctrl+s
until_true 10 grep -q "typed before the crash" "$work/notes.txt" ||
    fail "saved text: $(cat "$work/notes.txt")"
[ "$(cat "$work/notes.txt")" = "first line
typed before the crash" ] || fail "saved text: $(cat "$work/notes.txt")"

# A second Folivant on the same file, while this one lives: warned, and Cancel opens nothing.
second_log=$work/second.log
"$folivant" "$work/notes.txt" 2>"$second_log" &
second=$!
pids+=("$second")
until_true 30 has_window_titled "Folivant" || fail "no question for a second editor"
xdotool windowfocus --sync "$(window_titled "Folivant")"
xdotool key Escape # Cancel
until_true 10 has_window_titled "untitled.txt - Folivant" || fail "the second editor opened the file"
kill "$second" "$app" 2>/dev/null || true
wait "$second" "$app" 2>/dev/null || true

# Untitled: typed, killed, offered at the next start without a file.
rm -f "$work/state/Folivant/"*.journal
start "untitled.txt - Folivant"
xdotool windowfocus --sync "$main"
xdotool type --delay 20 "never saved anywhere"
until_true 10 journals_hold "never saved anywhere" || fail "the journal does not hold the text"
kill -9 "$app"
wait "$app" 2>/dev/null || true

start "untitled.txt - Folivant"
until_true 30 has_window_titled "Folivant" || fail "no recovery question at the start"
xdotool windowfocus --sync "$(window_titled "Folivant")"
xdotool key Return
until_true 10 has_window_titled "untitled.txt\\* - Folivant" || fail "not recovered as modified"
xdotool windowfocus --sync "$(window_titled "untitled.txt\\* - Folivant")"
xdotool key ctrl+s
until_true 10 has_window_titled "Save As" || fail "no save dialog"
xdotool windowfocus --sync "$(window_titled "Save As")"
xdotool type --delay 10 "$work/recovered.txt"
xdotool key Return
until_true 10 test -s "$work/recovered.txt" || fail "the recovered text was not saved"
[ "$(cat "$work/recovered.txt")" = "never saved anywhere" ] ||
    fail "recovered text: $(cat "$work/recovered.txt")"
until_true 10 has_window_titled "recovered.txt - Folivant" || fail "not saved as recovered.txt"
xdotool windowfocus --sync "$(window_titled "recovered.txt - Folivant")"
xdotool key ctrl+q
until_true 20 test ! -e "/proc/$app" -o -z "$(ps -o pid= -p "$app" 2>/dev/null)" || fail "Ctrl+Q did not quit"
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ -z "$(ls "$work/state/Folivant/"*.journal 2>/dev/null)" ] || fail "a clean quit left a journal"
echo "PASS: named and untitled text recovered after SIGKILL, a second editor warned, no journal after a clean quit"
