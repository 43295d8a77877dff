#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Stress: root runs korvalt on d/t.cpp RUNS times in a folder of an ordinary user's, while that
# user renames over d/t.cpp, in a loop, a fresh regular file and then a symbolic link to a file
# that only root may read. Counts the runs after which root's file was changed, and those after
# which its bytes were in a file that the user may read. Both should stay 0.
# usage: sudo [KORVALT=PATH] bench/korvalt/swaprace.sh [RUNS]   (as root; acts as uid 4711)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=${1:-150}
source "$here/../common.sh"
# KORVALT=PATH measures another build, an older one say.
if [ -z "${KORVALT:-}" ]; then
    build_targets korvalt
    KORVALT=$build/porter/korvalt
fi
korvalt=$KORVALT
[ "$(id -u)" -eq 0 ] || { echo "run as root" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/korvalt-swaprace.XXXXXX")
swapper=
trap '[ -n "$swapper" ] && kill "$swapper" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/d"
chown 4711:4711 "$work/d"
printf 'root only\n' >"$work/secret"
chmod 600 "$work/secret"
secret_sum=$(sha256sum <"$work/secret")

setpriv --reuid=4711 --regid=4711 --clear-groups sh -c '
    cd "$1/d"
    while :; do
        printf "VERIFY(a);\n" > .fresh && mv -f .fresh t.cpp
        ln -sf "$1/secret" .link && mv -fT .link t.cpp
    done' sh "$work" &
swapper=$!

changed=0
exposed=0
for _ in $(seq "$runs"); do
    (cd "$work/d" && "$korvalt" t.cpp >/dev/null 2>&1) || true
    [ "$(sha256sum <"$work/secret")" = "$secret_sum" ] || changed=$((changed + 1))
    if grep -rqs --exclude=secret 'root only' "$work/d"; then exposed=$((exposed + 1)); fi
    printf 'root only\n' >"$work/secret"
done
echo "runs: $runs; root's file changed after: $changed; its bytes readable by the user after: $exposed"
