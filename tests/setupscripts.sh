#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The set-up scripts install what they say: tools/run.sh only what building and running need,
# which holds no package that only the tests use; tools/test.sh that and the tests' packages; and
# both take JOBS.
# usage: setupscripts.sh SOURCE_DIR
set -euo pipefail
root=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
deps=$root/tools/install-deps.sh

run_list=$(bash "$deps" --list run | sort)
test_list=$(bash "$deps" --list test | sort)
ci_list=$(bash "$deps" --list ci | sort)
[ -n "$run_list" ] || fail "install-deps.sh lists nothing to run"
only_tests=$(comm -13 <(echo "$run_list") <(echo "$test_list"))
[ -n "$only_tests" ] || fail "install-deps.sh lists nothing for the tests beyond running"
[ -z "$(comm -23 <(echo "$run_list") <(echo "$test_list"))" ] ||
    fail "the tests lack what running needs"
[ -z "$(comm -23 <(echo "$test_list") <(echo "$ci_list"))" ] || fail "CI lacks what the tests need"
[ "$(echo "$run_list" | uniq -d)$(echo "$test_list" | uniq -d)" = "" ] ||
    fail "a package is listed twice: $(echo "$test_list" | uniq -d)"

# The programs that only the tests call, each with its package: the tests must call it, the
# tests' list must hold its package, and the list for running must not.
while IFS='|' read -r program package; do
    grep -rqF -- "$program" "$root/tests" --exclude=setupscripts.sh ||
        fail "no test calls $program any more: drop it here"
    echo "$only_tests" | grep -qx -- "$package" ||
        fail "$package ($program) is not among the tests' packages"
done <<'TOOLS'
Xvfb|xvfb
xdotool|xdotool
setfacl|acl
setpriv|util-linux
appstreamcli|appstream
desktop-file-validate|desktop-file-utils
jsonschema|python3-jsonschema
git apply|git
patch|patch
bash_completion|bash-completion
fusermount3|fuse3
TOOLS

grep -qE '^bash "\$root/tools/install-deps.sh" run$' "$root/tools/run.sh" ||
    fail "tools/run.sh does not install just what running needs"
grep -qE '^bash "\$root/tools/install-deps.sh" test$' "$root/tools/test.sh" ||
    fail "tools/test.sh does not install what the tests need"
for script in run.sh test.sh; do
    grep -q 'JOBS' "$root/tools/$script" || fail "tools/$script takes no JOBS"
    if grep -q 'nproc' "$root/tools/$script" && ! grep -q 'JOBS:-$(nproc)' "$root/tools/$script"; then
        fail "tools/$script builds with every processor whatever JOBS says"
    fi
done
echo "PASS: running needs $(echo "$run_list" | wc -l) packages, the tests $(echo "$only_tests" | wc -l) more"
