#!/usr/bin/env bash
# Makes the Windows downloads on Linux: a zip of quarvel.exe, quarvel-cli.exe, the help page,
# the README, the programs' licence and the licences of the libraries linked into them, and an
# installer made with NSIS that adds a Start menu folder and an uninstaller.
#
#   scripts/windows-package.sh [--check [NATIVE_CLI]]
#
# The files go to build-windows/dist/. With --check the installer runs silently under Wine,
# the installed quarvel-cli.exe converts the sample to the native quarvel-cli's bytes, the
# Start menu entry must be there, the licences must be in the zip and installed, the folder must be on PATH, and the uninstaller must remove
# everything again, the settings file the window wrote and the PATH entry included.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

check=false
if [[ ${1:-} == --check ]]; then
  check=true
  shift
fi
extra=()
if $check; then extra=(wine64); fi
scripts/install-deps.sh g++-mingw-w64-x86-64-posix libz-mingw-w64-dev nsis "${extra[@]}"

cross=$root/build-windows
cmake -S . -B "$cross" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DQUARVEL_BUILD_TESTS=OFF -DQUARVEL_BUILD_GUI=OFF -DQUARVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$cross" --target quarvel quarvel-cli

version=$(sed -n 's/^project(quarvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist=$cross/dist
name=QUARVEL-$version-windows-x64
stage=$dist/$name
rm -rf "$dist"
mkdir -p "$stage"
cp "$cross/src/win32/quarvel.exe" "$cross/src/quarvel-cli.exe" src/shell/quarvel.html "$stage/"
# The downloads carry no symbols (half of quarvel-cli.exe's size).
x86_64-w64-mingw32-strip "$stage/quarvel.exe" "$stage/quarvel-cli.exe"
cp src/win32/quarvel.ico "$dist/"
# Windows' own Notepad wants CR LF.
sed 's/$/\r/' README.md >"$stage/README.txt"
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
# The texts of the very versions linked, as the building system's packages state them.
licensed_packages=(mingw-w64-x86-64-dev libz-mingw-w64-dev gcc-mingw-w64-base libcli11-dev)
{
  echo "quarvel.exe and quarvel-cli.exe are under the MIT licence (LICENSE.txt). They contain,"
  echo "linked in, the GCC runtime (libstdc++ and libgcc, under the GPL with the GCC Runtime"
  echo "Library Exception), the mingw-w64 runtime and winpthreads, and zlib; quarvel-cli.exe"
  echo "also CLI11. Their licences follow."
  for package in "${licensed_packages[@]}"; do
    echo
    echo "======== $package ========"
    cat "/usr/share/doc/$package/copyright"
  done
} | sed 's/$/\r/' >"$stage/runtime-licences.txt"

(cd "$dist" && cmake -E tar cf "$name.zip" --format=zip "$name")
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$dist/QUARVEL-$version-setup.exe" \
  packaging/windows/quarvel.nsi
echo "Made $dist/$name.zip and $dist/QUARVEL-$version-setup.exe"
$check || exit 0

# The installer, silently under Wine, as an administrator would run it.
native=$(realpath -m "${1:-$root/build/src/quarvel-cli}")
if [[ ! -x $native ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build --target quarvel-cli
fi
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
export WINEPREFIX=$cross/wine-install WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
rm -rf "$WINEPREFIX"
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w

failed=0
fail() {
  echo "FAIL $*"
  failed=1
}
"$wine" "$dist/QUARVEL-$version-setup.exe" /S '/D=C:\QUARVEL' >/dev/null 2>&1 ||
  fail "the installer ended with status $?"
"$wineserver" -w
installed=$WINEPREFIX/drive_c/QUARVEL
for file in quarvel.exe quarvel-cli.exe quarvel.html uninstall.exe; do
  [[ -s $installed/$file ]] || fail "$file not installed"
done
menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/QUARVEL
[[ -s $menu/QUARVEL.lnk ]] || fail "no Start menu entry"
# Read whole before testing: grep -q would close the pipe under cmake early.
zipped=$(cmake -E tar tf "$dist/$name.zip")
for file in LICENSE.txt runtime-licences.txt; do
  [[ -s $installed/$file ]] || fail "$file not installed"
  grep -qx "$name/$file" <<<"$zipped" || fail "$file not in the zip"
done
grep -q "Copyright (c) 2026 The QUARVEL developers" "$installed/LICENSE.txt" ||
  fail "LICENSE.txt does not hold the programs' licence"
for package in "${licensed_packages[@]}"; do
  grep -q "======== $package ========" "$installed/runtime-licences.txt" ||
    fail "runtime-licences.txt lacks the licence of $package"
done

environment='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
path_value() { "$wine" reg query "$environment" /v Path 2>/dev/null | tr -d '\r'; }
path_value | grep -qi 'C:\\QUARVEL' || fail "the program's folder was not added to PATH"

mkdir -p "$work/native" "$work/windows"
cp examples/topography-sample.gml "$work/"
(cd "$work" && "$native" --product topo --output-dir native topography-sample.gml) >/dev/null
(cd "$work" && "$wine" 'C:\QUARVEL\quarvel-cli.exe' --product topo --output-dir windows \
  topography-sample.gml) >/dev/null 2>&1 || fail "the installed quarvel-cli.exe failed"
diff -r "$work/native" "$work/windows" >/dev/null ||
  fail "the installed quarvel-cli.exe wrote other files than the native one"

# The settings file the window writes beside the program (its folder is writable here).
printf '[Files]\r\nDefaultPath=C:\\\r\n' >"$installed/quarvel.ini"
"$wine" 'C:\QUARVEL\uninstall.exe' /S >/dev/null 2>&1 || fail "the uninstaller failed"
"$wineserver" -w
# The uninstaller copies itself away to delete its folder; it is given a moment.
for _ in $(seq 50); do [[ -e $installed ]] || break; sleep 0.2; done
[[ ! -e $installed ]] || fail "the uninstaller left $(ls "$installed" | tr '\n' ' ')"
[[ ! -e $menu ]] || fail "the uninstaller left the Start menu folder"
if path_value | grep -qi 'C:\\QUARVEL'; then fail "the uninstaller left the folder in PATH"; fi
echo "Windows installer: installed, converted and uninstalled under Wine," \
  "$([[ $failed -eq 0 ]] && echo "all as expected" || echo "with failures")"
exit "$failed"
