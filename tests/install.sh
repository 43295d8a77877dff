#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `cmake --install --strip` puts exactly the programs, the desktop entry, the AppStream metainfo,
# the manual pages, korvalt's bash completion, the licence and README and the application icon at
# each of its sizes and as an SVG picture in place, and each of them is sound.
# usage: install.sh BUILD_DIR ICON_SIZE...
set -euo pipefail
build=$1
shift
icon_sizes=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cmake --install "$build" --prefix "$work/prefix" --strip >/dev/null
installed=$(cd "$work/prefix" && find . -type f | sort | tr '\n' ' ')
expected="./bin/Folivant ./bin/korvalt ./share/applications/org.kalvenor.Folivant.desktop"
expected+=" ./share/bash-completion/completions/korvalt"
expected+=" ./share/doc/folivant/LICENSE ./share/doc/folivant/README.md"
icons=()
for size in "${icon_sizes[@]}"; do
    icons+=("./share/icons/hicolor/${size}x${size}/apps/org.kalvenor.Folivant.png")
done
icons+=("./share/icons/hicolor/scalable/apps/org.kalvenor.Folivant.svg")
expected+=" $(printf '%s\n' "${icons[@]}" | sort | tr '\n' ' ')"
expected+="./share/man/man1/folivant.1 ./share/man/man1/korvalt.1"
expected+=" ./share/metainfo/org.kalvenor.Folivant.metainfo.xml "
[ "$installed" = "$expected" ] || fail "installed '$installed', expected '$expected'"

share=$work/prefix/share
entry=$share/applications/org.kalvenor.Folivant.desktop
grep -qx 'Icon=org.kalvenor.Folivant' "$entry" || fail "the desktop entry names another icon"
# "Open with" in a file manager passes the file.
grep -qx 'Exec=Folivant %f' "$entry" || fail "the desktop entry's Exec passes no file"
grep -q '^Keywords=text;editor;' "$entry" || fail "the desktop entry has no keywords"
grep -qx 'StartupNotify=true' "$entry" || fail "the desktop entry does not notify its start"
desktop-file-validate "$entry" || fail "desktop entry: $(desktop-file-validate "$entry")"
# In every language of the translations.
for key in Name GenericName Comment Keywords; do
    for language in de fr; do
        grep -q "^$key\[$language\]=." "$entry" || fail "the desktop entry has no $key[$language]"
    done
done
# The scalable icon: well-formed, drawn in the icon's own 32 x 32 space, with no pixels in it.
svg=$share/icons/hicolor/scalable/apps/org.kalvenor.Folivant.svg
python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$svg" ||
    fail "the scalable icon is no well-formed XML"
grep -q 'viewBox="0 0 32 32"' "$svg" || fail "the scalable icon has another drawing space"
grep -q '<path' "$svg" || fail "the scalable icon draws no path"
if grep -q '<image' "$svg"; then fail "the scalable icon holds a raster picture"; fi
cmp -s "$share/doc/folivant/LICENSE" "$(dirname "$0")/../LICENSE" || fail "the licence differs"
grep -q '<developer_name>' "$share/metainfo/org.kalvenor.Folivant.metainfo.xml" ||
    fail "the metainfo names no developer"
for language in de fr; do
    for element in '<summary xml:lang="%s">' '<p xml:lang="%s">'; do
        # shellcheck disable=SC2059
        tag=$(printf "$element" "$language")
        grep -q "$tag" "$share/metainfo/org.kalvenor.Folivant.metainfo.xml" ||
            fail "the metainfo has no $tag"
    done
done
appstreamcli validate --no-net "$share/metainfo/org.kalvenor.Folivant.metainfo.xml" >/dev/null ||
    fail "metainfo: $(appstreamcli validate --no-net "$share/metainfo/org.kalvenor.Folivant.metainfo.xml")"
# The version is the one the programs print.
for program in Folivant korvalt; do
    version=$(QT_QPA_PLATFORM=offscreen "$work/prefix/bin/$program" --version | head -n 1)
    page=$share/man/man1/$(echo "$program" | tr 'A-Z' 'a-z').1
    grep -q "^\.TH .* \"$version\" " "$page" || fail "$page does not say '$version'"
done
grep -q "<release version=\"${version#korvalt }\"" "$share/metainfo/org.kalvenor.Folivant.metainfo.xml" ||
    fail "the metainfo does not name release ${version#korvalt }"
for page in "$share"/man/man1/*.1; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
done
# Each icon is a PNG of its folder's size: the width and height in its header.
for size in 16 32 48 64 128 256; do
    header=$(od -An -tx1 -j16 -N8 "$share/icons/hicolor/${size}x${size}/apps/org.kalvenor.Folivant.png" | tr -d ' \n')
    [ "$header" = "$(printf '%08x%08x' "$size" "$size")" ] || fail "the ${size}x${size} icon's header says $header"
done
"$work/prefix/bin/korvalt" -diff >/dev/null
# The completion offers the modes and options before a name, and names after it. Readline splits
# the line at "=" too, and the completion reads the line (tests/porter/completion.py has more).
complete_words() { # LINE WORD... : what completing the last word offers, LINE split as WORDs
    bash -c 'source "$0"; COMP_LINE=$1; COMP_POINT=${#1}; shift; COMP_WORDS=(korvalt "$@");
        COMP_CWORD=$#; _korvalt; echo "${COMPREPLY[*]}"' \
        "$share/bash-completion/completions/korvalt" "$@"
}
[ "$(complete_words 'korvalt -p' -p)" = "-patch" ] || fail "completion of -p: $(complete_words 'korvalt -p' -p)"
[ "$(complete_words 'korvalt --fo' --fo)" = "--format=text --format=sarif" ] ||
    fail "completion of --fo: $(complete_words 'korvalt --fo' --fo)"
[ "$(complete_words 'korvalt --format=s' --format = s)" = "sarif" ] ||
    fail "completion of --format=s: $(complete_words 'korvalt --format=s' --format = s)"
(cd "$work" && touch -- -x.cpp && [ "$(complete_words 'korvalt a.cpp -x' a.cpp -x)" = "-x.cpp" ]) ||
    fail "completion after a name: $(cd "$work" && complete_words 'korvalt a.cpp -x' a.cpp -x)"
echo "PASS: $installed"
