#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# korvalt -diff on long lines shaped to make each rule search hard, against ordinary lines of the
# same length: each ratio should stay within a few times 1, whatever the length.
# usage: bench/korvalt/longlines.sh [LENGTH [RUNS]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
length=${1:-40000}
runs=${2:-3}
source "$here/../common.sh"
build_targets korvalt
korvalt=$build/porter/korvalt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# lines NAME PERL_EXPRESSION: 20 lines, each the expression's text cut or filled to $length.
lines() {
    perl -e 'my ($n, $text) = @ARGV; $text = $text x (1 + int($n / length $text));
             print substr($text, 0, $n), "\n" for 1 .. 20' "$length" "$2" >"$work/$1.cpp"
}
# best FILE: the smallest wall time in ms of korvalt -diff over $runs runs.
best() {
    local fastest=
    for _ in $(seq "$runs"); do
        local start end took
        start=$(date +%s%N)
        "$korvalt" -diff "$1" >/dev/null
        end=$(date +%s%N)
        took=$(((end - start) / 1000000))
        if [ -z "$fastest" ] || [ "$took" -lt "$fastest" ]; then fastest=$took; fi
    done
    echo "$fastest"
}

lines ordinary 'VERIFY(a); int b; '
lines column 't.defineElement(wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww'
lines column-run 'wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww'
sed -i 's/$/.defineElement(/' "$work/column-run.cpp"
lines columns 'w.defineElement('
lines column-names 't.defineElement("a", "b", '
lines column-quotes 't.defineElement("""""""""""""""""""""""""""""""""""""""""'
lines row '*t.newData(wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww'
lines data '_data( '
lines macro 'VERIFY '
lines qualifier 'QtTest '
lines namespace 'namespace '
base=$(best "$work/ordinary.cpp")
echo "lines of $length characters, 20 to a file, best of $runs: ordinary $base ms"
for name in column column-run columns column-names column-quotes row data macro qualifier namespace; do
    took=$(best "$work/$name.cpp")
    printf '%-12s %6s ms: %sx an ordinary line\n' "$name" "$took" "$(ratio "$took" "$((base > 0 ? base : 1))")"
done
