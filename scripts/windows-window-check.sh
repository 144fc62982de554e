#!/usr/bin/env bash
# Cross-builds quarvel.exe, the Windows window, and checks it under Wine on a virtual X
# server. quarvel-window-check.exe (tests/win32) works it as a user would: finds the forms and
# every control by the form tables (names, captions, visibility, places), the sorted list,
# the output folder dialog with Set as Default and OK, a run of three files (one named
# Łódź.gml) into a folder wyjście and its statistics, the About box (its texts fit, one
# version), New File, the product buttons with the file dialog answered, a merged layer set
# (its name box focused) with a refused unsafe name and the repeats told, a second merge into
# the set's name in other letters asked about and refused by Enter (No), the filename dialog
# with both answers and a refused unsafe name, a failed run with New File beside Convert and a
# list put right after it, the empty-list error box, a folder of two
# chunks dropped on the window, the stored folder at the next start and closing during a run,
# and a large layer set updated with the bar moving, then closed during a second update.
# The files written must be byte for byte the native quarvel-cli's. Screenshots of the window
# at the start, before any run, and after the run are kept, and in every picture the shown
# group boxes and panels must be filled in their colour. The whole round runs at 96 DPI; the
# forms' layout and one run again at 144 DPI.
#
#   scripts/windows-window-check.sh [NATIVE_CLI]
#
# The cross build lives in build-windows/, Wine's prefix in build-windows/wine, the picture
# in build-windows/screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$(date +%s)

scripts/install-deps.sh g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 xvfb xauth

native=$(realpath -m "${1:-$root/build/src/quarvel-cli}")
if [[ ! -x $native ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build --target quarvel-cli
fi
generator=$root/build/bench/generate_topography
if [[ ! -x $generator ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build --target generate_topography
fi

cross=$root/build-windows
cmake -S . -B "$cross" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DQUARVEL_BUILD_TESTS=OFF -DQUARVEL_BUILD_GUI=OFF -DQUARVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$cross" --target quarvel quarvel-window-check

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
export WINEPREFIX=$cross/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
trap '"$wine" reg delete "HKCU\\Control Panel\\Desktop" /v LogPixels /f >/dev/null 2>&1 || true
  "$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w

# One pass at a display of dpi (Wine's LogPixels); the window lays itself out from its
# forms' 96-DPI places, and the check reads the places it should have at that DPI.
check_at() {
  local dpi=$1 pass=$work/$1 mode=()
  # The whole round at 96 DPI; at another DPI the forms' layout and a run.
  if [[ $dpi != 96 ]]; then mode=(--layout); fi
  if [[ $dpi == 96 ]]; then
    "$wine" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
  else
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
      >/dev/null 2>&1
  fi
  "$wineserver" -w
  # The program alone in a folder of its own, as installed: its settings file goes beside it.
  mkdir -p "$pass/prog" "$pass/wyjście" "$pass/keep" "$pass/native" "$pass/pictures"
  cp "$cross/src/win32/quarvel.exe" "$cross/src/win32/quarvel.html" "$pass/prog/"
  for name in a.gml b.gml Łódź.gml a_rather_long_tile_name_0123456.gml; do
    cp tests/fixtures/shell/two_areas.gml "$pass/$name"
  done
  # A set whose update takes seconds under Wine, so that its bar is seen moving and the
  # window can be closed while the set is streamed; merged by the native command line, whose
  # files are the window's byte for byte.
  if [[ $dpi == 96 ]]; then
    "$generator" "$work/big.gml" 600M >/dev/null
    "$generator" "$pass/changes.gml" 600M --changes 0.05 >/dev/null
    mkdir -p "$pass/held"
    "$native" --merge big --output-dir "$pass/held" "$work/big.gml" >/dev/null
    rm "$work/big.gml"
    # A copy for the update closed during its run: on the set updated to the end, the same
    # changes would write the same bytes again, and a stop that failed could not be told.
    cp -r "$pass/held" "$pass/stopped"
  fi
  # Bounded: a window that hangs must not hold the run.
  (cd "$pass" && timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$wine" "$cross/tests/win32/quarvel-window-check.exe" "${mode[@]}" 'prog\quarvel.exe' \
    'pictures') \
    2>/dev/null | tr -d '\r' || {
    status=1
    echo "FAIL at $dpi DPI: the window check failed or did not finish in 300 s"
  }

  # The window's run of the three files wrote what the native command line writes.
  (cd "$pass" && "$native" --product topo --departed-members --output-dir native a.gml b.gml \
    Łódź.gml) >/dev/null
  for file in "$pass"/native/*; do
    name=$(basename "$file")
    if ! cmp -s "$file" "$pass/wyjście/$name"; then
      echo "FAIL at $dpi DPI the window's $name differs from the native quarvel-cli's" \
        "(or is missing)"
      status=1
    fi
  done
  local picture
  for picture in "$pass"/pictures/*.bmp; do
    [[ -s $picture ]] || continue
    python3 scripts/bmp-to-png.py "$picture" \
      "$cross/screenshots/$(basename "$picture" .bmp)-${dpi}dpi.png"
  done
  echo "Screenshots: $cross/screenshots/*-${dpi}dpi.png"
}

mkdir -p "$cross/screenshots"
status=0
check_at 96
check_at 144
# The prefix as it was, for the other checks.
"$wine" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
"$wineserver" -w
echo "Windows window: quarvel.exe ($(stat -c %s "$cross/src/win32/quarvel.exe") bytes) checked" \
  "under $("$wine" --version) in $(($(date +%s) - started)) s"
exit "$status"
