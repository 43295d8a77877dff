#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs clang-tidy with the project's .clang-tidy over every source file of the project.
# usage: tidy.sh BUILD_DIR   (a configured build, for its compile_commands.json)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: tidy.sh BUILD_DIR}
runner=$(command -v run-clang-tidy || command -v run-clang-tidy-14)
cd "$root"
files=$(find common editor porter tests bench tools -name '*.cpp' | sort)
"$runner" -quiet -p "$build" -j "$(nproc)" $files
