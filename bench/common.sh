# SPDX-License-Identifier: MIT
# Sourced by the benchmark scripts: the Release build they measure, and a helper.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-bench

# build_targets TARGET...: builds the targets in $build, without the tests.
build_targets() {
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build" --target "$@" -j"$(nproc)" >/dev/null
}

# ratio A B: A / B with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
