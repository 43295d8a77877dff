#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file says its licence in its first lines.
# usage: spdx.sh SOURCE_DIR
set -euo pipefail
cd "$1"
missing=()
while IFS= read -r file; do
    head -n 3 "$file" | grep -q 'SPDX-License-Identifier: MIT' || missing+=("$file")
done < <(git ls-files '*.cpp' '*.h' '*.sh' '*.pl' '*.qrc' '*.xml' '*.1' '*.desktop' \
    'CMakeLists.txt' '*/CMakeLists.txt' '.ci/run' '.clang-format' '.clang-tidy' '.ci/*.supp')
[ ${#missing[@]} -eq 0 ] || { echo "FAIL: no SPDX line in: ${missing[*]}" >&2; exit 1; }
echo "PASS: every source file has its SPDX line"
