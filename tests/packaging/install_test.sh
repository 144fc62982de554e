#!/usr/bin/env bash
# cmake --install puts the programs and their files in the standard places, and CPack builds
# a Debian package that holds them with its control fields set.
#   install_test.sh BUILD_DIR GUI_BUILT(0|1)
set -euo pipefail
build=$1
gui=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/usr" >/dev/null
root=$work/usr
[[ -x $root/bin/quarvel-cli ]] || fail "bin/quarvel-cli not installed"
"$root/bin/quarvel-cli" --version | grep -q '^quarvel-cli ' || fail "installed quarvel-cli does not run"
[[ -f $root/share/doc/quarvel/README.md ]] || fail "README not in share/doc/quarvel"
doc=$root/share/doc/quarvel
grep -q 'Copyright (c) 2026 The QUARVEL developers' "$doc/LICENSE" ||
  fail "the MIT licence not in share/doc/quarvel"
# The manual page renders and tells every option --help tells.
page=$root/share/man/man1/quarvel-cli.1
[[ -f $page ]] || fail "manual page not in share/man/man1 (is help2man installed?)"
rendered=$(MANWIDTH=200 man -l "$page" 2>&1) || fail "man -l cannot render the manual page"
grep -q '^NAME' <<<"$rendered" || fail "the manual page has no NAME section"
options=$("$root/bin/quarvel-cli" --help | grep -o -- '--[a-z][a-z-]*' | sort -u) ||
  fail "--help tells no options"
for option in $options; do
  grep -q -- "$option" <<<"$rendered" || fail "the manual page does not tell $option"
done
# Each library linked in has its licence beside the programs' own.
notices=(zlib1g libcli11-dev libstdc++6)
if [[ $gui == 1 ]]; then notices+=(libqt6core6); fi
if [[ $(ldd "$root/bin/quarvel-cli") == *libisal* ]]; then notices+=(libisal2); fi
for package in "${notices[@]}"; do
  grep -q "^======== .*: $package ========$" "$doc/third-party-licences.txt" ||
    fail "third-party-licences.txt lacks the licence of $package"
done
if [[ $gui == 1 ]]; then
  [[ -x $root/bin/quarvel ]] || fail "bin/quarvel not installed"
  [[ -f $root/share/doc/quarvel/quarvel.html ]] || fail "help page not in share/doc/quarvel"
  desktop=$root/share/applications/quarvel.desktop
  [[ -f $desktop ]] || fail "desktop entry not installed"
  desktop-file-validate "$desktop" || fail "desktop entry does not validate"
  grep -qx 'Exec=quarvel' "$desktop" || fail "desktop entry does not start quarvel"
  [[ -f $root/share/icons/hicolor/scalable/apps/quarvel.svg ]] || fail "icon not installed"
else
  [[ ! -e $root/share/applications/quarvel.desktop ]] || fail "desktop entry without the window"
fi

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/quarvel_*.deb)
# Read whole before testing: grep -q would close the pipe under dpkg-deb early.
[[ $(dpkg-deb -f "$deb" Package) == quarvel ]] || fail "package name"
[[ -n $(dpkg-deb -f "$deb" Maintainer) ]] || fail "no maintainer"
[[ $(dpkg-deb -f "$deb" Depends) == *zlib1g* ]] || fail "Depends lacks zlib1g"
[[ $(dpkg-deb -f "$deb" Description) == *MasterMap* ]] || fail "no description"
contents=$(dpkg-deb -c "$deb")
grep -q '\./usr/bin/quarvel-cli$' <<<"$contents" || fail "package lacks /usr/bin/quarvel-cli"
for file in LICENSE third-party-licences.txt; do
  grep -q "\./usr/share/doc/quarvel/$file\$" <<<"$contents" || fail "package lacks $file"
done
grep -q '\./usr/share/man/man1/quarvel-cli\.1$' <<<"$contents" || fail "package lacks the manual page"
if [[ $gui == 1 ]]; then
  grep -q '\./usr/share/applications/quarvel.desktop$' <<<"$contents" ||
    fail "package lacks the desktop entry"
fi
