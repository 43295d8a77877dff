#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building, running and testing need, when any is missing.
# usage: install-deps.sh [ci]   (ci: also the Qt 5 build, clang with its sanitizers, clang-tidy)
set -euo pipefail

packages=(cmake g++ make qt6-base-dev libqt6core5compat6-dev qt6-qpa-plugins xvfb xdotool
          x11-utils fonts-dejavu-core perl util-linux time acl appstream man-db git patch
          python3 python3-jsonschema libicu-dev fuse3 libfuse3-dev
          libuchardet-dev pkg-config zlib1g-dev
          desktop-file-utils qt6-tools-dev qt6-l10n-tools qt6-translations-l10n qt6-svg-dev)
if [ "${1:-}" = ci ]; then
    packages+=(qtbase5-dev qttools5-dev qttools5-dev-tools qttranslations5-l10n libqt5svg5-dev clang libclang-rt-14-dev clang-tidy clang-format)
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
