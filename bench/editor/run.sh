#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures Folivant on the offscreen platform, best of several runs each: start-up to the first
# shown window against a bare QMainWindow with a QTextEdit; opening a 10 MB and a 50 MB text file
# through File > Open against one QTextStream read and one QTextEdit::setPlainText, and the 50 MB
# one's first screen and whole document in a shown window; in
# Windows-1252 and UTF-16 against the same text in UTF-8 ("bare" on those rows); 100 keys typed
# in it with the recovery journal and without ("bare"), and the journal's bytes a key; saving it
# through File > Save against one QTextStream write; Find Next through a 50 MB document against
# QTextDocument::find with QTextEdit::setTextCursor to show the match, and against the find
# alone; Replace All of 100,000 matches in 10 MB against QString::replace and
# setPlainText. Prints the ratios and peak memory. Then long lines: a line of 2,000,000 characters
# with spaces and without, and a 20 MB file of one line, beside the same text in short lines (a
# key typed in the middle, Home, End, Find Next to its end, Ctrl+End and a key, Save); and the
# memory a 50 MB file takes in Folivant beside a bare QTextDocument holding it, and in the bare
# QTextEdit and QPlainTextEdit; the longest gap between keys typed with the journal on this disk
# and on a slow store.
# usage: bench/editor/run.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=${1:-5}
source "$here/../common.sh"
# BENCH_BUILD names another build folder to measure, such as a Qt 5 one.
build=${BENCH_BUILD:-$build}
build_targets benchfolivant
bench=$build/bench/benchfolivant

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config

# make_text MEGABYTES FILE: deterministic lines of words and numbers.
make_text() {
    perl -e 'my ($mb) = @ARGV; my $s = 1; my $n = 0; my $size = 0;
             while ($size < $mb * 1000000) {
                 $s = ($s * 1103515245 + 12345) % 2147483648; $n++;
                 my $line = "line $n of the benchmark text, with a few more words " . ($s % 100000) . "\n";
                 print $line; $size += length $line;
             }' "$1" >"$2"
}

# best MODE [FILE]: the smallest time that the mode reports over $runs runs (a fresh copy of
# FILE each time), then its peak memory in KB.
best() {
    local mode=$1 file=${2:-} fastest= peak=0
    for _ in $(seq "$runs"); do
        local args=("$mode")
        if [ -n "$file" ]; then cp "$file" "$work/run.txt"; args+=("$work/run.txt"); fi
        local took memory
        took=$( { /usr/bin/time -f "%M" -o "$work/memory" "$bench" "${args[@]}" 2>/dev/null; } | tail -n 1)
        memory=$(tail -n 1 "$work/memory")
        if [ -z "$fastest" ] || [ "$took" -lt "$fastest" ]; then fastest=$took; fi
        if [ "$memory" -gt "$peak" ]; then peak=$memory; fi
    done
    echo "$fastest $peak"
}

# wall MODE: the smallest wall time in ms of a whole start-up run, from exec to exit.
wall() {
    local fastest=
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s%N)
        "$bench" "$1" >/dev/null 2>&1
        end=$(date +%s%N)
        local took=$(((end - start) / 1000000))
        if [ -z "$fastest" ] || [ "$took" -lt "$fastest" ]; then fastest=$took; fi
    done
    echo "$fastest"
}

report() { # NAME FOLIVANT BARE [TARGET]
    read -r ours ours_peak <<<"$2"
    read -r bare bare_peak <<<"$3"
    printf '%-24s Folivant %6s ms, bare %6s ms: %sx (target at most %s); peak memory %s KB vs %s KB\n' \
        "$1" "$ours" "$bare" "$(ratio "$ours" "$bare")" "${4:-1.3}" "$ours_peak" "$bare_peak"
}

echo "best of $runs runs, offscreen platform"
report "start-up, from main" "$(best startup)" "$(best startup-bare)"
start_ours=$(wall startup)
start_bare=$(wall startup-bare)
printf '%-24s Folivant %6s ms, bare %6s ms: %sx (target at most 1.3)\n' "start-up, whole process" \
    "$start_ours" "$start_bare" "$(ratio "$start_ours" "$start_bare")"
for megabytes in 10 50; do
    make_text "$megabytes" "$work/text$megabytes.txt"
    report "open $megabytes MB" "$(best open "$work/text$megabytes.txt")" \
        "$(best open-bare "$work/text$megabytes.txt")"
    report "save $megabytes MB" "$(best save "$work/text$megabytes.txt")" \
        "$(best save-bare "$work/text$megabytes.txt")"
done

# The 50 MB file through File > Open in a shown window: its first screen (target within 500 ms)
# and the whole document shown, the best of the runs of each.
first_screen() {
    local first= whole=
    for _ in $(seq "$runs"); do
        cp "$1" "$work/run.txt"
        local line
        line=$("$bench" first-screen "$work/run.txt" 2>/dev/null | tail -n 1)
        local f=${line#first-screen } w=${line#* whole }
        f=${f%% *}
        if [ -z "$first" ] || awk "BEGIN { exit !($f < $first) }"; then first=$f; fi
        if [ -z "$whole" ] || awk "BEGIN { exit !($w < $whole) }"; then whole=$w; fi
    done
    printf '%-24s first screen %s ms (target at most 500), whole %s ms\n' "$2" "$first" "$whole"
}
first_screen "$work/text50.txt" "open 50 MB, shown"

# The same 10 MB with accents, in a legacy encoding and in UTF-16: within 1.3x of the UTF-8 file.
perl -pe 's/ of the / of the caf\x{e9} cr\x{e8}me /; utf8::encode($_)' "$work/text10.txt" \
    >"$work/accents-utf8.txt"
iconv -f UTF-8 -t WINDOWS-1252 "$work/accents-utf8.txt" >"$work/accents-1252.txt"
iconv -f UTF-8 -t UTF-16 "$work/accents-utf8.txt" >"$work/accents-utf16.txt"
open_utf8=$(best open "$work/accents-utf8.txt")
report "open 10 MB Windows-1252" "$(best open "$work/accents-1252.txt")" "$open_utf8"
report "open 10 MB UTF-16" "$(best open "$work/accents-utf16.txt")" "$open_utf8"

# Typing in a 10 MB document with the recovery journal against the same with the journal paused.
report "type 100 keys, 10 MB" "$(best type "$work/text10.txt")" \
    "$(best type-unjournalled "$work/text10.txt")" 1.2
printf '%-24s %s bytes a key\n' "  journal" "$("$bench" type-journal-bytes "$work/text10.txt" 2>/dev/null | tail -n 1)"

# The word to find comes once, at the very end; the one to replace once on each of 100,000 lines.
cp "$work/text50.txt" "$work/find.txt"
echo "the needle at the end" >>"$work/find.txt"
find_ours=$(best find "$work/find.txt")
report "find next, 50 MB" "$find_ours" "$(best find-bare "$work/find.txt")" 1.5
report "  against find alone" "$find_ours" "$(best find-bare-unshown "$work/find.txt")" 1.5
perl -e 'for my $n (1 .. 100000) {
             printf "%-99s\n", sprintf "line %06d with a needle among some words that fill it out", $n }' \
    >"$work/replace.txt"
report "replace all, 100,000" "$(best replace "$work/replace.txt")" \
    "$(best replace-bare "$work/replace.txt")" 2

# A 50 MB file of 781,250 lines of 65 characters in the first window's size and maximised: the
# steps a user waits for, once each, beside a bare QTextEdit and a bare QPlainTextEdit (the bare
# QTextEdit lays out the whole file before its keystroke shows: minutes at 400 px).
perl -e 'for my $n (1 .. 781250) {
             my $line = sprintf "line %06d of the big text, with some words and a number %d", $n,
                 $n * 7919 % 100000;
             print substr($line . " more words" x 5, 0, 65), "\n" }' >"$work/big.txt"
for size in 400x400 1920x1080; do
    for mode in steps steps-textedit steps-plaintextedit; do
        printf '%-24s %-20s %s\n' "50 MB, $size" "$mode" \
            "$("$bench" "$mode" "$work/big.txt" "$size" 2>/dev/null | tail -n 1)"
    done
done

# Long lines, in the first window's size: the steps of `benchfolivant line`, on a fresh copy.
line_row() { # NAME FILE
    cp "$2" "$work/run.txt"
    printf '%-24s %s\n' "$1" "$("$bench" line "$work/run.txt" 2>/dev/null | tail -n 1)"
}
python3 -c "
import sys
w = sys.argv[1]
open(w + '/line-words.txt', 'wb').write(b'abcdefghi ' * 200000 + b'needle')
open(w + '/line-word.txt', 'wb').write(b'abcdefghij' * 200000 + b'needle')
open(w + '/line-short.txt', 'wb').write((b'abcdefghi ' * 8 + b'\\n') * 25000 + b'needle')
open(w + '/line-20mb.txt', 'wb').write(b'abcdefghi ' * 2000000 + b'needle')" "$work"
line_row "2 MB in short lines" "$work/line-short.txt"
line_row "2,000,000 chars, words" "$work/line-words.txt"
line_row "2,000,000 chars, 1 word" "$work/line-word.txt"
line_row "20 MB of one line" "$work/line-20mb.txt"
# Typing in 10 MB of short lines that also holds a long line, against the same without it.
cat "$work/text10.txt" "$work/line-words.txt" >"$work/mixed.txt"
report "type 100 keys, long line" "$(best type-unjournalled "$work/mixed.txt")" \
    "$(best type-unjournalled "$work/text10.txt")" 1.2

# Resident memory once the 50 MB file is open (and shown) against a bare QTextDocument with its
# text, no widget: at most 1.1x.
ours_memory=$("$bench" memory "$work/big.txt" 2>/dev/null | tail -n 1)
bare_memory=$("$bench" memory-document "$work/big.txt" 2>/dev/null | tail -n 1)
printf '%-24s Folivant %s KB, bare QTextDocument %s KB: %sx (target at most 1.1)\n' \
    "memory, 50 MB" "$ours_memory" "$bare_memory" "$(ratio "$ours_memory" "$bare_memory")"
# The bare widgets, shown at 400x400 (the QTextEdit lays out every line first).
printf '%-24s bare QTextEdit %s KB, bare QPlainTextEdit %s KB\n' "  widgets" \
    "$("$bench" memory-textedit "$work/big.txt" 2>/dev/null | tail -n 1)" \
    "$("$bench" memory-plaintextedit "$work/big.txt" 2>/dev/null | tail -n 1)"

# Typing with the recovery journal on a disk each of whose steps takes 200 ms (the test store,
# tests/support/slowstore.cpp), beside the journal on this disk: the longest time the window kept
# a key waiting over 6 s of a key every 20 ms, each run's (target within 50 ms on both); and
# the same while File > Save writes 1 MB to that store.
gap_runs=$(( runs < 3 ? runs : 3 ))
printf 'line %s of a short file\n' $(seq 100) >"$work/gap.txt"
typing_gaps() { # STATE_FOLDER
    local gaps=()
    for run in $(seq "$gap_runs"); do
        # A folder of its own for each run: a run ends without closing, leaving its journal.
        mkdir -p "$1/run$run"
        gaps+=("$(XDG_STATE_HOME=$1/run$run "$bench" type-gaps "$work/gap.txt" 6 2>/dev/null | tail -n 1)")
    done
    echo "${gaps[*]}"
}
mkdir -p "$work/state"
printf '%-24s journal on this disk: %s ms\n' "longest gap typing" "$(typing_gaps "$work/state")"
store_script=$root/tests/support/slowstore.sh
if ! reason=$(bash "$store_script" check); then
    printf '%-24s journal on a 200 ms store: skipped, %s\n' "" "$reason"
elif ! g++ -O2 -std=c++17 "$root/tests/support/slowstore.cpp" "$root/tests/support/slowstorecontrol.cpp" -o "$work/slowstore" \
        $(pkg-config --cflags --libs fuse3 2>/dev/null) 2>"$work/slowstore.log"; then
    printf '%-24s journal on a 200 ms store: skipped, the store does not build (libfuse3-dev)\n' ""
else
    mkdir -p "$work/backing" "$work/store"
    bash "$store_script" mount "$work/slowstore" "$work/backing" "$work/store" "$work/store.control" >/dev/null
    trap 'bash "$store_script" unmount "$work/store"; rm -rf "$work"' EXIT
    bash "$store_script" set "$work/store.control" delay_ms=200
    printf '%-24s journal on a 200 ms store: %s ms\n' "" "$(typing_gaps "$work/store")"
    # File > Save of 1 MB on that store while the keys come, the journal on this disk.
    perl -e 'for my $n (1 .. 18000) { printf "line %06d of a file of one megabyte, with words %d\n", $n, $n * 7 }' \
        >"$work/one.txt"
    save_gaps=()
    for run in $(seq "$gap_runs"); do
        mkdir -p "$work/state/save$run"
        bash "$store_script" set "$work/store.control"
        cp "$work/one.txt" "$work/store/one.txt"
        bash "$store_script" set "$work/store.control" delay_ms=200
        save_gaps+=("$(XDG_STATE_HOME=$work/state/save$run "$bench" save-gaps "$work/store/one.txt" 5 2>/dev/null | tail -n 1)")
    done
    printf '%-24s saving 1 MB on a 200 ms store: %s ms\n' "" "${save_gaps[*]}"
fi
