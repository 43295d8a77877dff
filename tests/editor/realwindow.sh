#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Folivant in a real X window under Xvfb: type into it, see the modified marker, find a word with
# Ctrl+F and type over it after Escape, go to line 1 with Ctrl+G and type there, close it with
# Ctrl+Q, answer the save question with Save, name the file, and check the exit status, the saved
# text and the stored geometry.
# usage: realwindow.sh PATH_TO_FOLIVANT
set -euo pipefail
folivant=$1

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$(cd "$(dirname "$0")" && pwd)/xdisplay.sh"
title_is() { [ "$(xdotool getwindowname "$1")" = "$2" ]; }
geometry_is() { xdotool getwindowgeometry "$1" | tr -d '\n' | grep -q "Position: $2 .*Geometry: $3"; }

start_display

export HOME=$work XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb
unset XDG_CURRENT_DESKTOP QT_QPA_PLATFORMTHEME
"$folivant" 2>"$work/folivant.log" &
app_pid=$!

until_true 30 has_window_titled "untitled.txt - Folivant" || fail "no window titled 'untitled.txt - Folivant'"
main=$(window_titled "untitled.txt - Folivant")
until_true 10 geometry_is "$main" "200,200" "400x400" || fail "not at the default geometry: $(xdotool getwindowgeometry "$main")"

xdotool windowfocus --sync "$main"
xdotool type --delay 20 "typed in a real window"
until_true 10 title_is "$main" "untitled.txt* - Folivant" || fail "no modified marker: $(xdotool getwindowname "$main")"

xdotool key ctrl+f
xdotool type --delay 20 "real"
xdotool key Escape
xdotool type --delay 20 "X"
xdotool key ctrl+g
until_true 10 has_window_titled "Go to Line" || fail "no Go to Line dialog"
xdotool windowfocus --sync "$(window_titled "Go to Line")"
xdotool type --delay 20 "1"
xdotool key Return
until_true 10 test -z "$(window_titled "Go to Line")" || fail "the Go to Line dialog stayed"
xdotool windowfocus --sync "$main"
xdotool type --delay 20 "Z"

xdotool windowmove --sync "$main" 150 120
xdotool windowsize --sync "$main" 520 380
until_true 10 geometry_is "$main" "150,120" "520x380" || fail "did not move: $(xdotool getwindowgeometry "$main")"

xdotool windowfocus --sync "$main"
xdotool key ctrl+q
until_true 10 has_window_titled "Folivant" || fail "no save question"
xdotool windowfocus --sync "$(window_titled "Folivant")"
xdotool key Return # Save is the default button
until_true 10 has_window_titled "Save As" || fail "no save dialog"
xdotool windowfocus --sync "$(window_titled "Save As")"
xdotool type --delay 10 "$work/saved.txt"
xdotool key Return

status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "exit status $status: $(tail -n 40 "$work/folivant.log")"
[ "$(cat "$work/saved.txt")" = "Ztyped in a X window" ] || fail "saved text: $(cat "$work/saved.txt")"
settings="$work/config/Kalvenor/Folivant Example.conf"
grep -qx 'pos=@Point(150 120)' "$settings" || fail "stored position: $(cat "$settings")"
grep -qx 'size=@Size(520 380)' "$settings" || fail "stored size: $(cat "$settings")"
echo "PASS: typed, marked, found and typed over, went to line 1, saved on Ctrl+Q, exit status 0, geometry stored"
