#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A write-back that fails after korvalt has written a batch is reported, and the files keep
# their old contents: on ext4 itself and through an overlay whose upper layer is that ext4. The
# ext4 lies in a sparse image on a small file system that is then filled, so that its data
# blocks cannot be written back while its metadata can. Needs root, loop devices and overlayfs;
# skipped (status 77) without them.
# usage: writebackfailure.sh KORVALT
set -euo pipefail
korvalt=$1
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || skip "needs root to mount file systems"
command -v mkfs.ext4 >/dev/null || skip "no mkfs.ext4"
work=$(mktemp -d)
mounted=()
# A loop device lets go of its image only some time after its file system is unmounted, and
# the file system holding the image stays busy until then: each unmount is tried again for a
# while, and detached lazily if it is still busy, so that a passed test is not failed by its
# own cleaning up.
cleanup() {
    local status=$? i try
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        for ((try = 0; try < 100; try++)); do
            umount "${mounted[i]}" 2>/dev/null && break
            sleep 0.1
        done
        if mountpoint -q "${mounted[i]}"; then
            umount -l "${mounted[i]}" || true
        fi
    done
    rm -rf "$work" || true
    exit "$status"
}
trap cleanup EXIT
mkdir -p "$work/outer" "$work/inner" "$work/lower" "$work/overlay"
truncate -s 64M "$work/outer.img"
mkfs.ext4 -q -F "$work/outer.img"
mount -o loop "$work/outer.img" "$work/outer" 2>/dev/null || skip "cannot mount a loop device"
mounted+=("$work/outer")
truncate -s 200M "$work/outer/inner.img"
mkfs.ext4 -q -F -b 4096 -E lazy_itable_init=0,lazy_journal_init=0,nodiscard -J size=8 \
    "$work/outer/inner.img"
mount -o loop "$work/outer/inner.img" "$work/inner"
mounted+=("$work/inner")
mkdir -p "$work/inner/direct" "$work/inner/upper" "$work/inner/work"
mount -t overlay overlay \
    -o "lowerdir=$work/lower,upperdir=$work/inner/upper,workdir=$work/inner/work" \
    "$work/overlay" 2>/dev/null || skip "cannot mount an overlay"
mounted+=("$work/overlay")

old=$'int a;\nVERIFY(a);\n'$(head -c 20000 /dev/zero | tr '\0' x)$'\n'
for folder in "$work/inner/direct" "$work/overlay"; do
    for i in $(seq 1 30); do printf '%s' "$old" >"$folder/f$i.cpp"; done
done
sync
# The outer file system full: the inner one's new data blocks have nowhere to go.
dd if=/dev/zero of="$work/outer/fill" bs=4k 2>/dev/null || true
dd if=/dev/zero of="$work/outer/fill2" bs=1k 2>/dev/null || true
sync

for folder in "$work/inner/direct" "$work/overlay"; do
    status=0
    (cd "$folder" && "$korvalt" f*.cpp >"$work/out" 2>"$work/err") || status=$?
    [ "$status" -eq 2 ] || fail "$folder: status $status, not 2: $(tail -n 3 "$work/err")"
    grep -q "for writing" "$work/err" || fail "$folder: no writing failure told: $(cat "$work/err")"
    echo 3 >/proc/sys/vm/drop_caches
    for i in $(seq 1 30); do
        # Each file is either the old one or, reported before the failure, the ported one.
        if ! cmp -s <(printf '%s' "$old") "$folder/f$i.cpp" &&
            ! grep -qx "f$i.cpp: 1 change made." "$work/err"; then
            fail "$folder/f$i.cpp lost its contents unreported"
        fi
        head -c 1 "$folder/f$i.cpp" >/dev/null || fail "$folder/f$i.cpp cannot be read"
    done
done
echo "PASS: a failed write-back is reported, on ext4 and through an overlay"
