#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that are missing for a purpose, with apt-get as root or through
# sudo: building and running the two programs (run), that and every test (test, the default),
# or that and CI's other builds (ci: the Qt 5 build, clang with its sanitizers, clang-tidy).
# usage: install-deps.sh [run|test|ci]
#        install-deps.sh --list [run|test|ci]   (prints the packages, one a line; installs nothing)
set -euo pipefail

# Building and running: the compiler and CMake, Qt with its platform plugins, translation tools
# and own translations, the libraries the programs link, and a font to show text in.
run_packages=(cmake g++ make pkg-config qt6-base-dev qt6-5compat-dev qt6-qpa-plugins
              qt6-tools-dev qt6-l10n-tools qt6-translations-l10n libicu-dev libuchardet-dev
              zlib1g-dev fonts-dejavu-core)
# The tests and the icon generator, besides: test-only packages go here.
test_packages=(xvfb xdotool x11-utils perl util-linux time acl appstream man-db git patch python3)
test_packages+=(python3-jsonschema desktop-file-utils qt6-svg-dev bash-completion fuse3 libfuse3-dev)
test_packages+=(libxtst-dev libxdamage-dev) # the editor bench's real-window clock
test_packages+=(fonts-wqy-microhei) # Chinese text drawn in its glyphs, as the bench times it
ci_packages=(qtbase5-dev qttools5-dev qttools5-dev-tools qttranslations5-l10n libqt5svg5-dev clang
             libclang-rt-14-dev clang-tidy clang-format)

list=false
if [ "${1:-}" = --list ]; then
    list=true
    shift
fi
purpose=${1:-test}
case $purpose in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    ci) packages=("${run_packages[@]}" "${test_packages[@]}" "${ci_packages[@]}") ;;
    *) echo "usage: install-deps.sh [--list] [run|test|ci]" >&2; exit 2 ;;
esac
if $list; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "need root or sudo to install ${missing[*]}" >&2; exit 1; }
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
