#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file says its licence in its first lines.
# usage: spdx.sh SOURCE_DIR
set -euo pipefail
cd "$1"
# The tracked files of a checkout; the same kinds of file found in the tree otherwise.
sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files '*.cpp' '*.h' '*.sh' '*.pl' '*.qrc' '*.xml' '*.1' '*.desktop' \
            'CMakeLists.txt' '*/CMakeLists.txt' '.ci/run' '.clang-format' '.clang-tidy' '.ci/*.supp'
    else
        find . -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' \
            -o -name '*.pl' -o -name '*.qrc' -o -name '*.xml' -o -name '*.1' -o -name '*.desktop' \
            -o -name CMakeLists.txt \) -print
    fi
}
missing=()
while IFS= read -r file; do
    head -n 3 "$file" | grep -q 'SPDX-License-Identifier: MIT' || missing+=("$file")
done < <(sources)
[ ${#missing[@]} -eq 0 ] || { echo "FAIL: no SPDX line in: ${missing[*]}" >&2; exit 1; }
echo "PASS: every source file has its SPDX line"
