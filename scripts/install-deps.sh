#!/usr/bin/env bash
# Installs, with apt-get, whatever the build and the tests need and this machine lacks.
#
#   scripts/install-deps.sh [PACKAGE...]        everything, and the packages named
#   scripts/install-deps.sh --cli [PACKAGE...]  only what building quarvel-cli needs
set -euo pipefail

# What the command line needs: compiler, build tools, CLI11, zlib and ISA-L.
packages=(
  cmake ninja-build g++ pkg-config
  libcli11-dev zlib1g-dev libisal-dev
)
if [[ ${1:-} == --cli ]]; then
  shift
else
  # The tests, the desktop window, the manual page's maker, and the tools the tests,
  # sanitizers and fuzzer use.
  packages+=(
    libgtest-dev
    qt6-base-dev xvfb xauth
    gdal-bin desktop-file-utils
    help2man
    clang-14 libclang-rt-14-dev
  )
fi
if [[ $# -gt 0 ]]; then packages+=("$@"); fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
