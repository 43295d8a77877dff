#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Folivant in a real X window under Xvfb: type into it, see the modified marker, press Alt with
# letters that are no mnemonic (which type nothing) and the Menu key (whose menu Escape closes),
# find a word with
# Ctrl+F and type over it after Escape, go to line 1 with Ctrl+G and type there, close it with
# Ctrl+Q, answer the save question with Save, name the file, and check the exit status, the saved
# text and the stored geometry.
# usage: realwindow.sh PATH_TO_FOLIVANT
set -euo pipefail
folivant=$1

work=$(mktemp -d)
source "$(cd "$(dirname "$0")" && pwd)/xdisplay.sh"
trap finish EXIT
title_is() { [ "$(xdotool getwindowname "$1")" = "$2" ]; }
geometry_is() { xdotool getwindowgeometry "$1" | tr -d '\n' | grep -q "Position: $2 .*Geometry: $3"; }

start_display

export HOME=$work XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb
unset XDG_CURRENT_DESKTOP QT_QPA_PLATFORMTHEME
"$folivant" 2>"$work/Folivant.log" &
app_pid=$!
started "$app_pid" Folivant

await_window "$app_pid" "untitled.txt - Folivant"
main=$(window_titled "untitled.txt - Folivant")
until_true geometry_is "$main" "200,200" "400x400" || fail "not at the default geometry: $(xdotool getwindowgeometry "$main")"

xdotool windowfocus --sync "$main"
xdotool type --delay 20 "typed in a real window"
until_true title_is "$main" "untitled.txt* - Folivant" || fail "no modified marker: $(xdotool getwindowname "$main")"
xdotool key alt+q alt+w alt+shift+k
xdotool key Menu
xdotool key Escape

xdotool key ctrl+f
xdotool type --delay 20 "real"
xdotool key Escape
xdotool type --delay 20 "X"
xdotool key ctrl+g
await_window "$app_pid" "Go to Line"
xdotool windowfocus --sync "$(window_titled "Go to Line")"
xdotool type --delay 20 "1"
xdotool key Return
until_true has_no_window_titled "Go to Line" || fail "the Go to Line dialog stayed"
xdotool windowfocus --sync "$main"
xdotool type --delay 20 "Z"

xdotool windowmove --sync "$main" 150 120
xdotool windowsize --sync "$main" 520 380
until_true geometry_is "$main" "150,120" "520x380" || fail "did not move: $(xdotool getwindowgeometry "$main")"

xdotool windowfocus --sync "$main"
xdotool key ctrl+q
await_window "$app_pid" "Folivant"
xdotool windowfocus --sync "$(window_titled "Folivant")"
xdotool key Return # Save is the default button
await_window "$app_pid" "Save As"
xdotool windowfocus --sync "$(window_titled "Save As")"
xdotool type --delay 10 "$work/saved.txt"
xdotool key Return

status=0
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$(cat "$work/saved.txt")" = "Ztyped in a X window" ] || fail "saved text: $(cat "$work/saved.txt")"
settings="$work/config/Kalvenor/Folivant Example.conf"
grep -qx 'pos=@Point(150 120)' "$settings" || fail "stored position: $(cat "$settings")"
grep -qx 'size=@Size(520 380)' "$settings" || fail "stored size: $(cat "$settings")"
echo "PASS: typed, marked, found and typed over, went to line 1, saved on Ctrl+Q, exit status 0, geometry stored"
