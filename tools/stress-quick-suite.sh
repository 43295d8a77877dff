#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The quick suite five times over on a small, busy share of the machine: pinned to four
# processors (or all there are, when fewer), with two busy loops pinned beside it, so that a test
# that races its own windows, dialogs or child processes fails here rather than now and then.
# usage: stress-quick-suite.sh BUILD_DIR   (a built build folder with its tests, e.g. build-test)
set -euo pipefail
build=$(cd "${1:?usage: stress-quick-suite.sh BUILD_DIR}" && pwd)

# The processors this process may use, one number a line, from a list such as "0-3,8,10-11".
allowed_processors() {
    local list range
    list=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
    IFS=, read -ra ranges <<<"$list"
    for range in "${ranges[@]}"; do
        seq "${range%-*}" "${range#*-}"
    done
}
mapfile -t processors < <(allowed_processors | head -n 4)
share=$(
    IFS=,
    echo "${processors[*]}"
)
jobs=${#processors[@]}

busy_pids=()
end_busy_loops() {
    local pid
    for pid in "${busy_pids[@]}"; do
        # Still this script's child: an id that has ended may already be another process's.
        [ "$(ps -o ppid= -p "$pid" | tr -d ' ')" = "$$" ] || continue
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap end_busy_loops EXIT
# A signal ends the script through its EXIT trap (bash runs it after the suite in the foreground
# has ended), so that no loop is left spinning.
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
for _ in 1 2; do
    # taskset executes the shell in its own process, so $! is the loop's own id.
    taskset -c "$share" bash -c 'while :; do :; done' &
    busy_pids+=("$!")
done

echo "quick suite of $build, 5 times, -j $jobs, on processors $share beside busy loops ${busy_pids[*]}"
cd "$build"
taskset -c "$share" ctest -LE slow -j "$jobs" --repeat until-fail:5 --timeout 120 \
    --output-on-failure
