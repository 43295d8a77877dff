#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every CTest test of a build has a TIMEOUT of its own, so that none runs on to CTest's default
# of 1500 seconds when it hangs, and none depends on the --timeout a caller happens to give.
# usage: timeouts.sh BUILD_DIR [CTEST]
set -euo pipefail
cd "$1"
"${2:-ctest}" --show-only=json-v1 | python3 -c '
import json, sys

tests = json.load(sys.stdin)["tests"]
lacking = []
for test in tests:
    properties = {p["name"]: p["value"] for p in test.get("properties", [])}
    if not properties.get("TIMEOUT", 0) > 0:
        lacking.append(test["name"])
if lacking:
    print("FAIL: tests without a TIMEOUT:", " ".join(lacking))
    sys.exit(1)
if not tests:
    print("FAIL: no tests found")
    sys.exit(1)
print("PASS: all", len(tests), "tests have a TIMEOUT")
'
