#!/usr/bin/env bash
# `cmake --install` puts the two programs and Folivant's desktop entry in place, and nothing else.
# usage: install.sh BUILD_DIR
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$1" --prefix "$work/prefix" >/dev/null
installed=$(cd "$work/prefix" && find . -type f | sort | tr '\n' ' ')
expected="./bin/Folivant ./bin/korvalt ./share/applications/folivant.desktop "
if [ "$installed" != "$expected" ]; then
    echo "FAIL: installed '$installed', expected '$expected'" >&2
    exit 1
fi
entry=$work/prefix/share/applications/folivant.desktop
grep -qx 'Icon=accessories-text-editor' "$entry" ||
    { echo "FAIL: desktop entry has no Icon=accessories-text-editor" >&2; exit 1; }
# "Open with" in a file manager passes the file.
grep -qx 'Exec=Folivant %f' "$entry" || { echo "FAIL: desktop entry's Exec passes no file" >&2; exit 1; }
"$work/prefix/bin/korvalt" -diff >/dev/null
echo "PASS: $installed"
