#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes docs/screenshot.png: Folivant under Xvfb with a Windows-1252 file of CR LF lines, a few
# lines typed, and the find bar open on a word of it; the status bar shows the encoding and line
# ends.
# Needs ImageMagick's `import` (package imagemagick) besides what tools/install-deps.sh installs.
# usage: tools/screenshot.sh [PATH_TO_FOLIVANT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folivant=${1:-$root/build/editor/Folivant}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
until [ -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" HOME=$work XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb
mkdir -p "$work/config/Kalvenor"
printf '[General]\npos=@Point(0 0)\nsize=@Size(640 380)\n' >"$work/config/Kalvenor/Folivant Example.conf"
printf 'Caf\xe9 cr\xe8me, na\xefve d\xe9j\xe0 vu: the file stays Windows-1252.\r\n' >"$work/notes.txt"
"$folivant" "$work/notes.txt" &
until window=$(xdotool search --onlyvisible --name '^notes.txt - Folivant$' | head -n 1) && [ -n "$window" ]; do sleep 0.1; done
xdotool windowfocus --sync "$window"
xdotool key ctrl+End
xdotool type --delay 5 "Folivant keeps plain text plain."
xdotool key Return
xdotool type --delay 5 "Find a word with Ctrl+F, go to a line with Ctrl+G."
xdotool key Return
xdotool type --delay 5 "Encodings, line ends, owners and rights stay as they were."
xdotool key ctrl+Home ctrl+f
xdotool type --delay 20 "plain"
xdotool key Return
sleep 0.5
import -window "$window" "$root/docs/screenshot.png"
echo "wrote $root/docs/screenshot.png"
