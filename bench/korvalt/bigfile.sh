#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# korvalt on one file of about GB gigabytes of ordinary lines with a line to port at each end:
# time and peak memory of -diff and of write mode, and a check that the file was ported whole.
# Needs twice the file's size free beside it, for the replacement.
# usage: bench/korvalt/bigfile.sh [GB]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
gigabytes=${1:-3}
source "$here/../common.sh"
build_targets korvalt
korvalt=$build/porter/korvalt
work=$(mktemp -d "${TMPDIR:-/tmp}/korvalt-bigfile.XXXXXX")
trap 'rm -rf "$work"' EXIT

line='int x = 0; // an ordinary line of an old test'
lines=$((gigabytes * 1000000000 / (${#line} + 1)))
{
    printf 'VERIFY(first);\n'
    head -n "$lines" < <(yes "$line")
    printf 'VERIFY(last);\n'
} >"$work/big.cpp"
size=$(stat -c %s "$work/big.cpp")
echo "file: $size bytes, $((lines + 2)) lines"

# measure NAME COMMAND...: wall time and peak memory of one run.
measure() {
    local name=$1 start end peak
    shift
    sync
    start=$(date +%s%N)
    peak=$( (cd "$work" && /usr/bin/time -f %M "$@" 2>&1 >"$work/out" | tail -1))
    end=$(date +%s%N)
    printf '%-11s %8.3f s, peak memory %s KB\n' "$name" "$(awk -v ns=$((end - start)) 'BEGIN { print ns / 1e9 }')" "$peak"
}
measure "-diff" "$korvalt" -diff big.cpp
measure "write mode" "$korvalt" big.cpp

ok=yes
[ "$(stat -c %s "$work/big.cpp")" -eq $((size + 2)) ] || ok=NO
[ "$(head -n 1 "$work/big.cpp")" = "QVERIFY(first);" ] || ok=NO
[ "$(tail -n 1 "$work/big.cpp")" = "QVERIFY(last);" ] || ok=NO
[ "$(grep -c -v -x -F "$line" "$work/big.cpp")" -eq 2 ] || ok=NO
echo "ported whole: $ok"
