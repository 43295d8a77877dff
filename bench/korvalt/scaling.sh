#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How korvalt's -j scales, beside the file system's floor and the fastest peer, in one folder:
# 3,000 changed files of 20 to 120 lines in 40 folders and 50,000 of 2 KB in 500. For each:
# korvalt -j 1 and -j 8 in write mode and with -diff; replacefloor (each thread opens, reads,
# writes and closes its own files, renames in the order of the names) at 1 and 8 threads; and
# `xargs -0 -P1` / `-P8 -n 100 sed -i -E -f sedchain.sed`. Every write-mode line ends with
# `sync -f .`, as korvalt's own batch sync makes its files durable; every write starts from a
# fresh copy, synced; -diff's report goes to /dev/null, as `sed -n p`'s does. Best of RUNS, in
# milliseconds, then the ratios. With KORVALT_ONLY=1, only korvalt's lines (to set one build
# against another).
# usage: scaling.sh FOLDER KORVALT REPLACEFLOOR RUNS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common.sh"
place=$1 korvalt=$2 replacefloor=$3 runs=$4
work=$(mktemp -d "$place/korvalt-scaling.XXXXXX")
trap 'rm -rf "$work"' EXIT
perl "$here/makecorpus.pl" --tree "$work/t3k" 3000 100 75 700 4300
perl "$here/makecorpus.pl" --tree "$work/t50k" 50000 100 100 2000 2000
for tree in t3k t50k; do
    (cd "$work/$tree" && find . -name '*.cpp' -print0 | sort -z) >"$work/$tree.names"
done

# best TREE MODE COMMAND...: see best_time in common.sh; -diff's report goes to /dev/null.
best() { best_time "$work" "$runs" "$@"; }

synced() { "$@" && sync -f .; }
floor() { "$replacefloor" "$1" --files-from="$names" >/dev/null; }
sed_lines() { xargs -0 -a "$names" -P"$1" -n 100 sed -i -E -f "$here/sedchain.sed"; }
ms() { awk -v us="$1" 'BEGIN { printf "%.0f ms", us / 1e3 }'; }

echo "$(df -T "$place" | awk 'NR == 2 { print $2 }') at $place, best of $runs, on $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
for tree in t3k t50k; do
    names=$work/$tree.names
    declare -A t=()
    t[w1]=$(best "$tree" write "$korvalt" -j 1 -0 --files-from="$names")
    t[w8]=$(best "$tree" write "$korvalt" -j 8 -0 --files-from="$names")
    t[d1]=$(best "$tree" discard "$korvalt" -j 1 -diff -0 --files-from="$names")
    t[d8]=$(best "$tree" discard "$korvalt" -j 8 -diff -0 --files-from="$names")
    label=$([ "$tree" = t3k ] && echo "3,000 files" || echo "50,000 files")
    echo "$label: korvalt write -j 1 $(ms "${t[w1]}"), -j 8 $(ms "${t[w8]}"); -diff -j 1 $(ms "${t[d1]}"), -j 8 $(ms "${t[d8]}"); -j 1 / -j 8: write $(ratio "${t[w1]}" "${t[w8]}")x, -diff $(ratio "${t[d1]}" "${t[d8]}")x"
    if [ "${KORVALT_ONLY:-0}" = 1 ]; then continue; fi
    t[f1]=$(best "$tree" write synced floor 1)
    t[f8]=$(best "$tree" write synced floor 8)
    t[s1]=$(best "$tree" write synced sed_lines 1)
    t[s8]=$(best "$tree" write synced sed_lines 8)
    echo "$label: floor 1 thread $(ms "${t[f1]}"), 8 $(ms "${t[f8]}"); xargs sed -P1 $(ms "${t[s1]}"), -P8 $(ms "${t[s8]}")"
    echo "$label: floor 1 / 8: $(ratio "${t[f1]}" "${t[f8]}")x; sed -P1 / -P8: $(ratio "${t[s1]}" "${t[s8]}")x; sed -P8 / korvalt -j 8: $(ratio "${t[s8]}" "${t[w8]}")x"
    unset t
done
