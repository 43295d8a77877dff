#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a text of the editor's sources is missing from a translation, or unfinished there:
# lupdate merges today's sources into copies of the .ts files, where every text it adds, and
# every one left untranslated, is marked unfinished.
# usage: translations.sh LUPDATE EDITOR_SOURCE_DIR
set -euo pipefail
lupdate=$1 sources=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in "$sources"/translations/*.ts; do
    copy=$work/$(basename "$ts")
    cp "$ts" "$copy"
    "$lupdate" -silent -no-obsolete -locations none "$sources" -ts "$copy"
    unfinished=$(grep -c 'type="unfinished"' "$copy" || true)
    if [ "$unfinished" -ne 0 ]; then
        echo "$(basename "$ts"): $unfinished texts missing or unfinished:"
        grep -B1 'type="unfinished"' "$copy" | grep '<source>' | sed 's/^ */    /'
        status=1
    fi
    if ! cmp -s "$ts" "$copy"; then
        echo "$(basename "$ts"): not as lupdate writes it from today's sources:"
        diff "$ts" "$copy" | head -20 || true
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "every text translated in $(ls "$sources"/translations/*.ts | wc -l) languages"
exit "$status"
