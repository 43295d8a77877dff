# SPDX-License-Identifier: MIT
# Sourced by the benchmark scripts: the Release build they measure, and helpers.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-bench

# build_targets TARGET...: builds the targets in $build, without the tests.
build_targets() {
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build" --target "$@" -j"$(nproc)" >/dev/null
}

# ratio A B: A / B with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# best_time WORK RUNS SOURCE MODE COMMAND...: the shortest wall time in microseconds of COMMAND
# over RUNS runs. MODE "write" runs it in a fresh copy of WORK/SOURCE, WORK/run, so that no run
# pays for another's writes; "read" in WORK/SOURCE itself, its output to WORK/out; "discard" the
# same with its output to /dev/null. Everything is synced before each run. Exit status 1 is
# -check's and -patch's "found something"; anything more is a run that failed, and ends it all.
best_time() {
    local work=$1 runs=$2 source=$3 mode=$4 fastest= folder start end took status out
    shift 4
    for _ in $(seq "$runs"); do
        folder=$work/$source
        if [ "$mode" = write ]; then
            rm -rf "$work/run"
            cp -r "$work/$source" "$work/run"
            folder=$work/run
        fi
        out=$work/out
        [ "$mode" = discard ] && out=/dev/null
        sync
        status=0
        start=$(date +%s%N)
        (cd "$folder" && "$@" >"$out" 2>"$work/err") || status=$?
        end=$(date +%s%N)
        if [ "$status" -gt 1 ]; then
            echo "failed ($status): $* in $folder: $(tail -n 3 "$work/err")" >&2
            exit 1
        fi
        took=$(((end - start) / 1000))
        if [ -z "$fastest" ] || [ "$took" -lt "$fastest" ]; then fastest=$took; fi
    done
    echo "$fastest"
}
