#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building, running and testing need, builds everything and runs every test.
# usage: [JOBS=N] test.sh [BUILD_DIR [CMAKE_OPTION...]]   (default: build-test, Qt 6; JOBS
#        build and test jobs, by default one for each processor)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh" test
build=${1:-$root/build-test}
shift || true
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@"
jobs=${JOBS:-$(nproc)}
cmake --build "$build" -j"$jobs"
cd "$build"
ctest --output-on-failure -j"$jobs"
