#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Mounts, sets and unmounts the test store of slowstore.cpp, for shell tests and by hand.
#
# usage: slowstore.sh check                              why the store cannot be used (status 1),
#                                                        or nothing (status 0)
#        slowstore.sh mount PROGRAM BACKING MOUNT CONTROL   mounts BACKING at MOUNT, waits until
#                                                        it is mounted, prints the store's pid
#                                                        (its messages: CONTROL.log)
#        slowstore.sh set CONTROL [key=value ...]        replaces the settings whole (none: a
#                                                        plain pass-through again)
#        slowstore.sh unmount MOUNT                      unmounts, waiting while it is busy
#
# The keys (slowstore.cpp says them in full): delay_ms=N, delay_ops=LIST, fail_ops=LIST,
# fail_after=N, fail_errno=NAME; e.g. `slowstore.sh set ctl delay_ms=200` or
# `slowstore.sh set ctl fail_ops=fsyncdir,rename`.
set -euo pipefail

check() {
    [ "$(id -u)" -eq 0 ] || { echo "the test store needs root (to mount a FUSE file system)"; return 1; }
    [ -c /dev/fuse ] || { echo "the test store needs /dev/fuse, which this machine lacks"; return 1; }
    command -v fusermount3 >/dev/null ||
        { echo "the test store needs fusermount3 (package fuse3)"; return 1; }
}

case "${1:-}" in
check)
    check
    ;;
mount)
    [ $# -eq 5 ] || { echo "usage: $0 mount PROGRAM BACKING MOUNT CONTROL" >&2; exit 2; }
    reason=$(check) || { echo "$reason" >&2; exit 1; }
    program=$2 backing=$3 mount=$4 control=$5
    before=$(stat -c %d "$mount")
    # Its messages go to CONTROL.log, so that it holds no caller's output open.
    "$program" "$backing" "$mount" "$control" -f >>"$control.log" 2>&1 </dev/null &
    pid=$!
    for _ in $(seq 1 200); do
        [ "$(stat -c %d "$mount" 2>/dev/null || echo "$before")" != "$before" ] && { echo "$pid"; exit 0; }
        kill -0 "$pid" 2>/dev/null || { echo "the test store ended before it was mounted" >&2; exit 1; }
        sleep 0.05
    done
    kill "$pid"
    echo "the test store was not mounted within 10 s" >&2
    exit 1
    ;;
set)
    [ $# -ge 2 ] || { echo "usage: $0 set CONTROL [key=value ...]" >&2; exit 2; }
    control=$2
    shift 2
    printf '%s\n' "$@" >"$control.new"
    mv -f "$control.new" "$control"
    ;;
unmount)
    [ $# -eq 2 ] || { echo "usage: $0 unmount MOUNT" >&2; exit 2; }
    for _ in $(seq 1 100); do
        fusermount3 -u "$2" 2>/dev/null && exit 0
        sleep 0.1
    done
    fusermount3 -uz "$2"
    ;;
*)
    sed -n '3,14p' "$0" >&2
    exit 2
    ;;
esac
