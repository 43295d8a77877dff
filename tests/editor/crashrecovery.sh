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
source "$here/xdisplay.sh"
trap finish EXIT
journals_hold() { python3 "$here/journaltext.py" "$work/state/Folivant" | grep -qF "$1"; }
# journal_started_after FILE: a journal of a named file, made after FILE was last written and
# locked by the editor that holds it. A save ends by starting its document's journal anew; until
# then the editor's journal of that file is being replaced, and for that moment no journal of
# the file is there to tell another editor that it is open.
journal_started_after() {
    local journal
    for journal in "$work/state/Folivant/"*.journal; do
        case "$journal" in */untitled-*) continue ;; esac
        [ "$journal" -nt "$1" ] && ! flock -n -s "$journal" true && return 0
    done
    return 1
}

start_display
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state QT_QPA_PLATFORM=xcb
unset XDG_CURRENT_DESKTOP QT_QPA_PLATFORMTHEME

# start TITLE [FILE]: Folivant started, its window titled TITLE; sets $app and $main.
start() {
    "$folivant" "${@:2}" 2>>"$work/Folivant.log" &
    app=$!
    started "$app" Folivant
    await_window "$app" "$1"
    main=$(window_titled "$1")
}

# Named: typed, killed, offered back, saved.
printf 'first line\n' >"$work/notes.txt"
start "notes.txt - Folivant" "$work/notes.txt"
xdotool windowfocus --sync "$main"
xdotool key ctrl+End
xdotool type --delay 20 "typed before the crash"
until_true journals_hold "typed before the crash" || fail "the journal does not hold the text"
kill -9 "$app"
wait "$app" 2>/dev/null || true

start "Folivant" "$work/notes.txt" # the question comes before the window's title is set
xdotool windowfocus --sync "$main"
xdotool key Return # Recover is the default
await_window "$app" "notes.txt\\* - Folivant"
xdotool windowfocus --sync "$(window_titled "notes.txt\\* - Folivant")"
xdotool key ctrl+s
until_true grep -q "typed before the crash" "$work/notes.txt" ||
    fail "saved text: $(cat "$work/notes.txt")"
[ "$(cat "$work/notes.txt")" = "first line
typed before the crash" ] || fail "saved text: $(cat "$work/notes.txt")"

# A second Folivant on the same file, while this one lives: warned, and Cancel opens nothing.
until_true journal_started_after "$work/notes.txt" || fail "the saved file's journal did not start"
"$folivant" "$work/notes.txt" 2>"$work/Folivant-second.log" &
second=$!
started "$second" Folivant-second
await_window "$second" "Folivant" # the question for a second editor
xdotool windowfocus --sync "$(window_titled "Folivant")"
xdotool key Escape # Cancel
await_window "$second" "untitled.txt - Folivant" # not the file
kill "$second" "$app" 2>/dev/null || true
wait "$second" "$app" 2>/dev/null || true

# Untitled: typed, killed, offered at the next start without a file.
rm -f "$work/state/Folivant/"*.journal
start "untitled.txt - Folivant"
xdotool windowfocus --sync "$main"
xdotool type --delay 20 "never saved anywhere"
until_true journals_hold "never saved anywhere" || fail "the journal does not hold the text"
kill -9 "$app"
wait "$app" 2>/dev/null || true

start "untitled.txt - Folivant"
await_window "$app" "Folivant" # the recovery question
xdotool windowfocus --sync "$(window_titled "Folivant")"
xdotool key Return
await_window "$app" "untitled.txt\\* - Folivant"
xdotool windowfocus --sync "$(window_titled "untitled.txt\\* - Folivant")"
xdotool key ctrl+s
await_window "$app" "Save As"
xdotool windowfocus --sync "$(window_titled "Save As")"
xdotool type --delay 10 "$work/recovered.txt"
xdotool key Return
until_true test -s "$work/recovered.txt" || fail "the recovered text was not saved"
[ "$(cat "$work/recovered.txt")" = "never saved anywhere" ] ||
    fail "recovered text: $(cat "$work/recovered.txt")"
await_window "$app" "recovered.txt - Folivant"
xdotool windowfocus --sync "$(window_titled "recovered.txt - Folivant")"
xdotool key ctrl+q
until_true has_ended "$app" || fail "Ctrl+Q did not quit"
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ -z "$(ls "$work/state/Folivant/"*.journal 2>/dev/null)" ] || fail "a clean quit left a journal"
echo "PASS: named and untitled text recovered after SIGKILL, a second editor warned, no journal after a clean quit"
