#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures korvalt on a generated corpus of about 50 MB of old-API test sources, best of several
# runs each, against a perl script applying the same rewrites and against `sed -n p`, which only
# passes the lines through; then checks korvalt's output against the plain rewrite chain.
# usage: bench/korvalt/run.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=${1:-5}
source "$here/../common.sh"
build_targets korvalt korvalt_plainchain
korvalt=$build/porter/korvalt
plainchain=$build/bench/korvalt_plainchain

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
perl "$here/makecorpus.pl" "$work/corpus" 5 10
files=("$work"/corpus/*.cpp)
largest=$(stat -c %s "${files[@]}" | sort -n | tail -1)
total=$(cat "${files[@]}" | wc -c)

fresh_copy() { rm -rf "$work/run"; cp -r "$work/corpus" "$work/run"; }

# best SETUP COMMAND...: the shortest wall time of COMMAND over $runs runs, SETUP run before each.
best() {
    local setup=$1 fastest=
    shift
    for _ in $(seq "$runs"); do
        $setup
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        local took=$(((end - start) / 1000))
        if [ -z "$fastest" ] || [ "$took" -lt "$fastest" ]; then fastest=$took; fi
    done
    echo "$fastest"
}
none() { :; }

write_mode() { (cd "$work/run" && "$korvalt" ./*.cpp); }
diff_mode() { (cd "$work/corpus" && "$korvalt" -diff ./*.cpp >"$work/diff.out"); }
perl_chain() { (cd "$work/run" && perl "$here/perlchain.pl" ./*.cpp); }
sed_floor() { (cd "$work/corpus" && sed -n p ./*.cpp >"$work/sed.out"); }

t_write=$(best fresh_copy write_mode)
t_diff=$(best none diff_mode)
t_perl=$(best fresh_copy perl_chain)
t_sed=$(best none sed_floor)

fresh_copy
peak_write=$(cd "$work/run" && /usr/bin/time -f %M "$korvalt" ./*.cpp 2>&1 >/dev/null | tail -1)
peak_diff=$(cd "$work/corpus" && /usr/bin/time -f %M "$korvalt" -diff ./*.cpp 2>&1 >/dev/null | tail -1)

# The output must be byte for byte that of the plain chain, timed once (it is slow).
start=$(date +%s%N)
(cd "$work/corpus" && "$plainchain" ./*.cpp >"$work/plain.out")
t_plain=$((($(date +%s%N) - start) / 1000))
(cd "$work/run" && cat ./*.cpp >"$work/korvalt.out")
if cmp -s "$work/plain.out" "$work/korvalt.out"; then same=yes; else same=NO; fi

ms() { awk -v us="$1" 'BEGIN { printf "%.3f s", us / 1e6 }'; }
echo "corpus: ${#files[@]} files, $total bytes, largest $largest bytes; best of $runs runs"
echo "korvalt, write mode:  $(ms "$t_write")"
echo "korvalt, -diff mode:  $(ms "$t_diff")"
echo "perl chain:           $(ms "$t_perl")"
echo "sed -n p floor:       $(ms "$t_sed")"
echo "plain chain, one run: $(ms "$t_plain") ($(ratio "$t_plain" "$t_sed")x the sed floor)"
echo "perl chain / korvalt write mode: $(ratio "$t_perl" "$t_write")x (target at least 5)"
echo "korvalt write mode / sed floor:  $(ratio "$t_write" "$t_sed")x (target at most 3)"
echo "korvalt -diff mode / sed floor:  $(ratio "$t_diff" "$t_sed")x (target at most 3)"
echo "peak memory, write mode: $peak_write KB = $(ratio "$((peak_write * 1024))" "$largest")x the largest file (target at most 4)"
echo "peak memory, -diff mode: $peak_diff KB = $(ratio "$((peak_diff * 1024))" "$largest")x the largest file"
echo "output identical to the plain chain's: $same"
