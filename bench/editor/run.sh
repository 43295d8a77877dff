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
# and on a slow store. Then in a real window on Xvfb (bench/editor/windowclock, skipped without
# Xvfb): from exec to the first screen of the 50 MB file and of the 20 MB line, Ctrl+End and a key
# at that line's end, a key sent to the window in the middle of a 2,000,000-character line and of
# a file of short lines, and keys typed into 16 MB of Chinese text, in process and in the window.
# usage: bench/editor/run.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=${1:-5}
source "$here/../common.sh"
# BENCH_BUILD names another build folder to measure, such as a Qt 5 one.
build=${BENCH_BUILD:-$build}
build_targets benchfolivant
bench=$build/bench/benchfolivant
# The real-window clock needs the X libraries' headers, the Chinese text a font with its glyphs.
window_packages=(libxtst-dev libxdamage-dev fonts-wqy-microhei)
window_missing=()
for package in "${window_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        window_missing+=("$package")
done
if [ ${#window_missing[@]} -gt 0 ] && { [ "$(id -u)" -eq 0 ] || command -v sudo >/dev/null; }; then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends \
        "${window_missing[@]}" >/dev/null 2>&1 || true
fi
clock_reason=
if ! command -v Xvfb >/dev/null; then
    clock_reason="no Xvfb (tools/install-deps.sh test installs it)"
elif ! build_targets windowclock Folivant 2>/dev/null || [ ! -x "$build/bench/windowclock" ]; then
    clock_reason="windowclock does not build (libxtst-dev, libxdamage-dev)"
fi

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

# fresh_bench ARGUMENT...: benchfolivant in a state folder of its own. A run that types ends
# without closing, and the journal it leaves would be offered, in a box nobody answers, to the
# next run on the same file.
fresh_bench() {
    local state
    state=$(mktemp -d -p "$work" state.XXXXXX)
    XDG_STATE_HOME=$state "$bench" "$@"
}

# best MODE [FILE]: the smallest time that the mode reports over $runs runs (a fresh copy of
# FILE and a fresh state folder each time), then its peak memory in KB.
best() {
    local mode=$1 file=${2:-} fastest= peak=0
    for _ in $(seq "$runs"); do
        local args=("$mode")
        if [ -n "$file" ]; then cp "$file" "$work/run.txt"; args+=("$work/run.txt"); fi
        local took memory state
        state=$(mktemp -d -p "$work" state.XXXXXX)
        took=$( { XDG_STATE_HOME=$state /usr/bin/time -f "%M" -o "$work/memory" "$bench" \
            "${args[@]}" 2>/dev/null; } | tail -n 1)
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
        line=$(fresh_bench first-screen "$work/run.txt" 2>/dev/null | tail -n 1)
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
printf '%-24s %s bytes a key\n' "  journal" "$(fresh_bench type-journal-bytes "$work/text10.txt" 2>/dev/null | tail -n 1)"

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
            "$(fresh_bench "$mode" "$work/big.txt" "$size" 2>/dev/null | tail -n 1)"
    done
done

# Long lines, in the first window's size: the steps of `benchfolivant line`, on a fresh copy.
line_row() { # NAME FILE
    cp "$2" "$work/run.txt"
    printf '%-24s %s\n' "$1" "$(fresh_bench line "$work/run.txt" 2>/dev/null | tail -n 1)"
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
ours_memory=$(fresh_bench memory "$work/big.txt" 2>/dev/null | tail -n 1)
bare_memory=$(fresh_bench memory-document "$work/big.txt" 2>/dev/null | tail -n 1)
printf '%-24s Folivant %s KB, bare QTextDocument %s KB: %sx (target at most 1.1)\n' \
    "memory, 50 MB" "$ours_memory" "$bare_memory" "$(ratio "$ours_memory" "$bare_memory")"
# The bare widgets, shown at 400x400 (the QTextEdit lays out every line first).
printf '%-24s bare QTextEdit %s KB, bare QPlainTextEdit %s KB\n' "  widgets" \
    "$(fresh_bench memory-textedit "$work/big.txt" 2>/dev/null | tail -n 1)" \
    "$(fresh_bench memory-plaintextedit "$work/big.txt" 2>/dev/null | tail -n 1)"

# In a real window on an Xvfb display of its own: Folivant on the xcb platform, timed from outside
# by bench/editor/windowclock (exec to the first update that shows text under the file's name; a
# key sent through XTest to the window's next update reported by XDamage, a blinking cursor's
# aside, best, median and longest of several).
real_window_rows() {
    if [ -n "$clock_reason" ]; then
        printf '%-24s skipped, %s\n' "real window" "$clock_reason"
        return 0
    fi
    clock=$build/bench/windowclock
    folivant=$build/editor/Folivant
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" \
        2>"$work/Xvfb.log" &
    xvfb_pid=$!
    local before_trap
    before_trap=$(trap -p EXIT)
    trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime
    unset XDG_CURRENT_DESKTOP QT_QPA_PLATFORMTHEME
    mkdir -m 700 "$work/runtime"
    # in_window FILE STEP...: Folivant started on a fresh copy of FILE in a fresh home, in its first
    # window (or at $window_size, WIDTH HEIGHT), and the steps' lines.
    window_size=
    in_window() {
        local file=$1
        shift
        rm -rf "${work:?}/home"
        mkdir -p "$work/home/config/Kalvenor"
        [ -z "$window_size" ] || printf '[General]\npos=@Point(0 0)\nsize=@Size(%s)\n' "$window_size" \
            >"$work/home/config/Kalvenor/Folivant Example.conf"
        cp "$file" "$work/home/run.txt"
        HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_STATE_HOME=$work/home/state \
            "$clock" shown=run.txt "$@" -- "$folivant" "$work/home/run.txt" 2>"$work/clock.log" ||
            echo "failed: $(tail -n 1 "$work/clock.log")"
    }
    # spread NAME: the best, median and longest of the figures on stdin, one a line.
    spread() {
        sort -n | awk -v name="$1" '{ v[NR] = $1 } END {
            if (NR == 0) { printf "%s: none", name; exit }
            printf "%s best %s median %s longest %s", name, v[1], v[int((NR + 1) / 2)], v[NR] }'
    }
    shown_row() { # NAME FILE TARGET
        local figures
        figures=$(for _ in $(seq "$runs"); do in_window "$2" | awk '$1 == "shown" { print $2 }'; done)
        printf '%-24s %s ms (target at most %s)\n' "$1" "$(spread "first screen" <<<"$figures")" "$3"
    }
    keys=$((runs * 4))
    echo "real window, xcb on Xvfb, first window 400x400; keys: $keys each, times from the key sent"
    shown_row "50 MB, shown" "$work/big.txt" 500
    shown_row "20 MB line, shown" "$work/line-20mb.txt" 1000
    marked=$(for _ in $(seq "$runs"); do
        in_window "$work/line-20mb.txt" mark=ctrl+End,x | awk '$1 == "marked" { print $2 }'
    done)
    printf '%-24s %s ms from exec (target at most 1000)\n' "  Ctrl+End, key at end" \
        "$(spread "in the document" <<<"$marked")"
    # A key in the middle: Find puts the cursor on the word there, Escape and Right leave it after it.
    python3 - "$work" <<'PYTHON'
import sys
w = sys.argv[1]
words = b'abcdefghi ' * 100000
open(w + '/line-middle.txt', 'wb').write(words + b'middle ' + words)
lines = (b'abcdefghi ' * 8 + b'\n') * 12500
open(w + '/short-middle.txt', 'wb').write(lines + b'middle\n' + lines)
PYTHON
    # shellcheck disable=SC2054 # the commas separate the keys within one step
    to_middle=(keys=ctrl+f keys=m,i,d,d,l,e keys=Escape keys=Right)
    key_row() { # NAME FILE STEP...
        local name=$1 file=$2
        shift 2
        printf '%-24s %s\n' "$name" "$(in_window "$file" "$@" | grep -v '^shown')"
    }
    key_row "2,000,000 chars, middle" "$work/line-middle.txt" "${to_middle[@]}" "time=z*$keys"
    key_row "short lines, middle" "$work/short-middle.txt" "${to_middle[@]}" "time=z*$keys"
    # 16 MB of Chinese prose, one paragraph a line: the GB2312 samples' text repeated, in UTF-8.
    python3 - "$root/../shared/data/charsets/chardet" "$work/chinese.txt" <<'PYTHON'
import glob, html, re, sys
lines = []
for name in sorted(glob.glob(sys.argv[1] + '/GB2312/*')):
    text = html.unescape(re.sub(r'<[^>]*>', '\n', open(name, 'rb').read().decode('gb18030', 'replace')))
    for line in re.sub(r'<[^>]*>', '\n', text).split('\n'):
        line = line.strip()
        if len(re.findall('[\u4e00-\u9fff]', line)) >= max(5, len(line) * 0.4):
            lines.append(line)
sample = ('\n'.join(lines) + '\n').encode('utf-8')
open(sys.argv[2], 'wb').write(sample * (16000000 // len(sample) + 1))
PYTHON
    for size in 400x400 1900x1040; do
        # A state folder of its own: the run ends without closing, leaving its journal.
        mkdir -p "$work/state-$size"
        printf '%-24s %s ms in process, 中 typed\n' "Chinese 16 MB, $size" \
            "$(XDG_STATE_HOME=$work/state-$size "$bench" keys "$work/chinese.txt" "$size" "$keys" 中 \
                2>/dev/null | tail -n 1)"
    done
    # In the first window and in one nearly as large as the screen, at the start and the end.
    for size in "400 400" "1900 1040"; do
        window_size=$size
        key_row "Chinese 16 MB, ${size/ /x}" "$work/chinese.txt" "time=中*$keys"
        key_row "  at its end" "$work/chinese.txt" keys=ctrl+End "time=中*$keys"
    done
    window_size=
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null || true
    eval "$before_trap"
}
real_window_rows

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
