#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building and running need, builds both programs, shows korvalt porting the sample
# test, then starts Folivant.
# usage: [JOBS=N] run.sh   (JOBS build jobs, by default one for each processor)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh" run
build=$root/build
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build "$build" -j"${JOBS:-$(nproc)}"

sample=$root/porter/samples/parsertest.cpp
echo
echo "== korvalt -diff on $sample"
"$build/porter/korvalt" -diff "$sample"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$sample" "$work/parsertest.cpp"
echo
echo "== korvalt on a copy of it"
(cd "$work" && "$build/porter/korvalt" parsertest.cpp)
cat "$work/parsertest.cpp"

if [ -x "$build/editor/Folivant" ]; then
    echo
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        echo "== Folivant"
        "$build/editor/Folivant"
    else
        echo "No display here; start Folivant from a desktop session: $build/editor/Folivant"
    fi
fi
