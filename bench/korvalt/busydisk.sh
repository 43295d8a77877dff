#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# korvalt's write mode on the 50 MB corpus alone, and while another program writes 1.5 GB to the
# same file system: a file system's sync would wait for the other program's bytes too, so the
# batch syncs each file by its own descriptor when the system has many more unwritten bytes than
# the batch's own. Prints korvalt's time in both cases, best of RUNS, beside `sed -n p` into a
# copy and a sync of that copy.
# usage: bench/korvalt/busydisk.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=${1:-3}
source "$here/../common.sh"
build_targets korvalt
korvalt=$build/porter/korvalt
work=$(mktemp -d "${TMPDIR:-/tmp}/korvalt-busydisk.XXXXXX")
writer=
trap '[ -n "$writer" ] && kill "$writer" 2>/dev/null; rm -rf "$work"' EXIT
perl "$here/makecorpus.pl" "$work/corpus" 5 10
mapfile -t files < <(cd "$work/corpus" && find . -name '*.cpp' | sort)

# once BUSY COMMAND...: milliseconds of COMMAND in a fresh copy of the corpus, with another
# program writing 1.5 GB meanwhile when BUSY is 1.
once() {
    local busy=$1 start end
    shift
    rm -rf "$work/run" && cp -r "$work/corpus" "$work/run" && sync
    if [ "$busy" = 1 ]; then
        dd if=/dev/zero of="$work/other" bs=1M count=1500 2>/dev/null &
        writer=$!
        sleep 0.5
    fi
    start=$(date +%s%N)
    (cd "$work/run" && "$@" >/dev/null 2>&1)
    end=$(date +%s%N)
    if [ -n "$writer" ]; then wait "$writer"; writer=; rm -f "$work/other"; sync; fi
    echo $(((end - start) / 1000000))
}
best() { # BUSY COMMAND...
    local fastest= took
    for _ in $(seq "$runs"); do
        took=$(once "$@")
        if [ -z "$fastest" ] || [ "$took" -lt "$fastest" ]; then fastest=$took; fi
    done
    echo "$fastest"
}
copy_and_sync() { sed -n p "$@" >../copy && sync ../copy; }
echo "korvalt, alone:                    $(best 0 "$korvalt" "${files[@]}") ms"
echo "korvalt, another program writing:  $(best 1 "$korvalt" "${files[@]}") ms"
echo "sed -n p and sync, alone:          $(best 0 copy_and_sync "${files[@]}") ms"
echo "sed -n p and sync, another writing: $(best 1 copy_and_sync "${files[@]}") ms"
