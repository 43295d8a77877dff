#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures korvalt, best of several runs each, and prints every ratio in one report:
# - a corpus of about 50 MB of old-API test sources (5 files), in write mode, with -diff and
#   with -check, against `sed -n p`, which only passes the lines through, and against the same
#   rewrites as a `sed -E` script and a perl script;
# - a tree of 5,000 files of 1 to 20 KB of which 1% need changes, and one where all of them do
#   (also with -j 8),
#   against `sed -n p` and the sed and perl scripts rewriting the files in place;
# - -j 1 against -j 8 on 3,000 changed files of 20 to 120 lines in 40 folders and 50,000 of 2 KB
#   in 500, beside the file system's own cost of replacing them on 1 and 8 threads
#   (replacefloor.cpp) and the sed script through xargs -P1 and -P8 (scaling.sh), on the file
#   system of the temporary folder and on a tmpfs where one can be had;
# - peak memory, and korvalt's output checked against the plain rewrite chain;
# - lines of 40,000 characters shaped to make each rule's search hard (longlines.sh).
# Every write-mode run starts from a fresh copy, synced, so that no run pays for another's
# writes.
# usage: bench/korvalt/run.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=${1:-3}
source "$here/../common.sh"
build_targets korvalt korvalt_plainchain korvalt_replacefloor
korvalt=$build/porter/korvalt
plainchain=$build/bench/korvalt_plainchain
replacefloor=$build/bench/korvalt_replacefloor

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
perl "$here/makecorpus.pl" "$work/corpus" 5 10
perl "$here/makecorpus.pl" --tree "$work/tree1" 5000 1
perl "$here/makecorpus.pl" --tree "$work/tree100" 5000 100

# The files of SOURCE in the order given to every tool, as paths relative to it.
files_of() { (cd "$work/$1" && find . -name '*.cpp' | sort); }
mapfile -t corpus_files < <(files_of corpus)
mapfile -t tree_files < <(files_of tree1)

# best SOURCE MODE COMMAND...: see best_time in common.sh.
best() { best_time "$work" "$runs" "$@"; }

sed_chain() { sed -i -E -f "$here/sedchain.sed" "$@"; }
perl_chain() { perl "$here/perlchain.pl" "$@"; }

declare -A took
for source in corpus tree1 tree100; do
    if [ "$source" = corpus ]; then list=("${corpus_files[@]}"); else list=("${tree_files[@]}"); fi
    took[$source.write]=$(best "$source" write "$korvalt" "${list[@]}")
    took[$source.diff]=$(best "$source" read "$korvalt" -diff "${list[@]}")
    took[$source.check]=$(best "$source" read "$korvalt" -check "${list[@]}")
    took[$source.floor]=$(best "$source" read sed -n p "${list[@]}")
    took[$source.sed]=$(best "$source" write sed_chain "${list[@]}")
    took[$source.perl]=$(best "$source" write perl_chain "${list[@]}")
done
took[tree100.write8]=$(best tree100 write "$korvalt" -j 8 "${tree_files[@]}")
took[tree100.diff8]=$(best tree100 read "$korvalt" -j 8 -diff "${tree_files[@]}")

rm -rf "$work/run"
cp -r "$work/corpus" "$work/run"
peak_write=$(cd "$work/run" && /usr/bin/time -f %M "$korvalt" "${corpus_files[@]}" 2>&1 >/dev/null | tail -1)
peak_diff=$(cd "$work/corpus" && /usr/bin/time -f %M "$korvalt" -diff "${corpus_files[@]}" 2>&1 >/dev/null | tail -1)
(cd "$work/corpus" && "$plainchain" "${corpus_files[@]}" >"$work/plain.out")
(cd "$work/run" && cat "${corpus_files[@]}" >"$work/korvalt.out")
if cmp -s "$work/plain.out" "$work/korvalt.out"; then same=yes; else same=NO; fi

seconds() { awk -v us="$1" 'BEGIN { printf "%.3f s", us / 1e6 }'; }
echo "best of $runs runs; the corpus is 5 files of 10 MB, the trees 5,000 files of 1-20 KB"
printf '%-22s %10s %10s %10s %10s %10s\n' workload "korvalt" "-diff" "sed -n p" "sed -E -i" perl
for source in corpus tree1 tree100; do
    case $source in
    corpus) label="corpus" ;;
    tree1) label="tree, 1% changed" ;;
    tree100) label="tree, all changed" ;;
    esac
    printf '%-22s %10s %10s %10s %10s %10s\n' "$label" "$(seconds "${took[$source.write]}")" \
        "$(seconds "${took[$source.diff]}")" "$(seconds "${took[$source.floor]}")" \
        "$(seconds "${took[$source.sed]}")" "$(seconds "${took[$source.perl]}")"
done
echo
echo "corpus, write mode / sed -n p:       $(ratio "${took[corpus.write]}" "${took[corpus.floor]}")x (goal at most 1.5)"
echo "corpus, -diff / sed -n p:            $(ratio "${took[corpus.diff]}" "${took[corpus.floor]}")x (goal at most 1.5)"
echo "tree 1%, write mode / sed -n p:      $(ratio "${took[tree1.write]}" "${took[tree1.floor]}")x (goal at most 1.5)"
echo "tree 1%, -diff / sed -n p:           $(ratio "${took[tree1.diff]}" "${took[tree1.floor]}")x (goal at most 1.5)"
echo "corpus, -check / -diff:              $(ratio "${took[corpus.check]}" "${took[corpus.diff]}")x (goal at most 1.5)"
echo "tree all changed, -j 1 / -j 8, write: $(ratio "${took[tree100.write]}" "${took[tree100.write8]}")x, -diff: $(ratio "${took[tree100.diff]}" "${took[tree100.diff8]}")x (on $(nproc) processors)"
echo "tree all changed, sed -E -i / korvalt: $(ratio "${took[tree100.sed]}" "${took[tree100.write]}")x (goal at least 2)"
echo "tree all changed, perl / korvalt:      $(ratio "${took[tree100.perl]}" "${took[tree100.write]}")x"
echo "corpus, sed -E -i / korvalt:         $(ratio "${took[corpus.sed]}" "${took[corpus.write]}")x"
echo "corpus, perl / korvalt:              $(ratio "${took[corpus.perl]}" "${took[corpus.write]}")x"
echo "peak memory on the corpus: write mode $peak_write KB, -diff $peak_diff KB"
echo "corpus output identical to the plain chain's: $same"
echo
bash "$here/longlines.sh" 40000 "$runs"
echo
# -j against the floor and the peer, where the temporary folder is and on a tmpfs: /dev/shm, or
# one mounted for the purpose where that is allowed.
bash "$here/scaling.sh" "$work" "$korvalt" "$replacefloor" "$runs"
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(stat -f -c %T /dev/shm)" = tmpfs ]; then
    bash "$here/scaling.sh" /dev/shm "$korvalt" "$replacefloor" "$runs"
elif mkdir -p "$work/tmpfs" && mount -t tmpfs -o size=2g tmpfs "$work/tmpfs" 2>/dev/null; then
    bash "$here/scaling.sh" "$work/tmpfs" "$korvalt" "$replacefloor" "$runs"
    umount "$work/tmpfs"
else
    echo "no tmpfs to measure on"
fi
