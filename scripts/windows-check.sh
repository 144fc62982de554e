#!/usr/bin/env bash
# Cross-builds the engine and quarvel-cli for Windows with mingw-w64 and converts the bundled
# sample, every test fixture and the real samples in tests/data/gml/real, a gzipped file and a
# batch on two threads with quarvel-cli.exe under Wine. Every output file must be byte for
# byte the native quarvel-cli's, with the same exit status and the same statistics. --help
# and the usage errors must hold no control characters, and in a console a non-ASCII file
# name must read back right.
#
#   scripts/windows-check.sh [NATIVE_CLI]
#
# The cross build lives in build-windows/, Wine's prefix in build-windows/wine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64

native=$(realpath -m "${1:-$root/build/src/quarvel-cli}")
if [[ ! -x $native ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build --target quarvel-cli
fi

cross=$root/build-windows
cmake -S . -B "$cross" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DQUARVEL_BUILD_TESTS=OFF -DQUARVEL_BUILD_GUI=OFF -DQUARVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$cross" --target quarvel-cli
exe=$cross/src/quarvel-cli.exe

# Debian's wine64 package installs the loader outside PATH (the wine package adds the wrapper).
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
export WINEPREFIX=$cross/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
# The prefix is made once (this takes a while), then one server serves all the runs below
# and is ended with the script.
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT

# The product a file is converted as, from what it holds.
product_of() {
  local text
  # head ends the read early, which the reader may see as a broken pipe: not a failure here.
  text=$( (if [[ $1 == *.gz ]]; then gzip -dc "$1"; else cat "$1"; fi) 2>/dev/null |
    head -c 2000000 || true)
  if grep -q 'AddressPoint' <<<"$text"; then
    echo address
  elif grep -q 'networkMember' <<<"$text"; then
    echo itn
  else
    echo topo
  fi
}

inputs=(examples/topography-sample.gml)
while IFS= read -r -d '' file; do inputs+=("$file"); done < <(
  find tests/fixtures tests/data/gml/real -type f \
    \( -name '*.gml' -o -name '*.xml' -o -name '*.gz' \) -print0 | sort -z)

checked=0 failed=0
# compare LABEL ARGS... FILES...: one run of each build in its own folder under $work (in
# its subfolder $OUTPUT_FOLDER when set), files given relative to $work; exit status,
# statistics and every output file, names included, must agree.
compare() {
  local label=$1; shift
  local id=$checked native_status=0 windows_status=0 problem=
  local out=${OUTPUT_FOLDER:+/$OUTPUT_FOLDER}
  mkdir -p "$work/native/$id$out" "$work/windows/$id$out"
  (cd "$work" && "$native" --output-dir "native/$id$out" "$@") >"$work/native.out" \
    2>/dev/null || native_status=$?
  (cd "$work" && "$wine" "$exe" --output-dir "windows/$id$out" "$@") >"$work/windows.out" \
    2>/dev/null || windows_status=$?
  if [[ $native_status != "$windows_status" ]]; then
    problem="exit status $windows_status, native $native_status"
  elif ! diff <(tr -d '\r' <"$work/windows.out") "$work/native.out" >/dev/null; then
    problem="statistics differ"
  elif ! diff -r "$work/native/$id" "$work/windows/$id" >"$work/diff" 2>&1; then
    problem="output files differ: $(head -c 300 "$work/diff")"
  elif [[ -n ${EXPECT_FILE:-} && ! -s $work/windows/$id$out/$EXPECT_FILE ]]; then
    problem="$EXPECT_FILE was not written"
  fi
  if [[ -n $problem ]]; then
    echo "FAIL $label: $problem"
    failed=$((failed + 1))
  fi
  checked=$((checked + 1))
}

for input in "${inputs[@]}"; do
  # Each input gets its own folder, so that inputs of the same name do not meet.
  case_dir=in/$checked
  mkdir -p "$work/$case_dir"
  cp "$input" "$work/$case_dir/"
  product=$(product_of "$input")
  compare "$input ($product)" --product "$product" --departed-members \
    "$case_dir/$(basename "$input")"
done

# Gzipped input, and several files at once on two threads.
mkdir -p "$work/in/batch"
cp examples/topography-sample.gml tests/fixtures/topography/*.gml "$work/in/batch/"
gzip -c examples/topography-sample.gml >"$work/in/batch/packed-sample.gml.gz"
compare "gzipped sample" --product topo "in/batch/packed-sample.gml.gz"
batch=()
for file in "$work"/in/batch/*; do batch+=("in/batch/$(basename "$file")"); done
compare "batch of ${#batch[@]} files, --jobs 2" --product topo --jobs 2 "${batch[@]}"

# Names beyond any ANSI code page, for the input file and the output folder: Windows hands
# them over as UTF-16.
mkdir -p "$work/in/unicode"
cp tests/fixtures/shell/two_areas.gml "$work/in/unicode/Łódź.gml"
OUTPUT_FOLDER=wyjście EXPECT_FILE=Łódź_ta.mif compare "Łódź.gml into wyjście" --product topo \
  --departed-members "in/unicode/Łódź.gml"

# A delivery as Ordnance Survey ships it: gzipped chunks named orderNumber-ngxxyy.gz in a
# folder of a name beyond any ANSI code page. The folder given whole converts alike; on
# Windows, "*.gz" reaches the program unexpanded and the program expands it itself.
delivery="in/dostawa-Łódź"
mkdir -p "$work/$delivery"
gzip -c examples/topography-sample.gml >"$work/$delivery/5436275-NS8080.gz"
gzip -c tests/fixtures/shell/two_areas.gml >"$work/$delivery/5436275-NS8082.gz"
gzip -c tests/data/gml/real/stetl/osmm-topo-small.gml >"$work/$delivery/5436275-NS8280.GZ"
EXPECT_FILE=5436275-NS8082_ta.mif compare "delivery folder $delivery" --product topo "$delivery"
pattern_id=$checked
mkdir -p "$work/native/$pattern_id" "$work/windows/$pattern_id"
(cd "$work" && "$native" --output-dir "native/$pattern_id" "$delivery") >/dev/null 2>&1 || true
pattern_status=0
(cd "$work" && "$wine" "$exe" --output-dir "windows/$pattern_id" "$delivery/*.gz") \
  >/dev/null 2>&1 || pattern_status=$?
nothing_status=0
(cd "$work" && "$wine" "$exe" --output-dir "windows/$pattern_id" "$delivery/*.xml") \
  >/dev/null 2>"$work/nothing.err" || nothing_status=$?
if [[ $pattern_status != 0 ]] ||
  ! diff -r "$work/native/$pattern_id" "$work/windows/$pattern_id" >/dev/null 2>&1 ||
  [[ $(find "$work/windows/$pattern_id" -name '5436275-NS8*_ta.mif' | wc -l) != 3 ]]; then
  echo "FAIL $delivery/*.gz: exit status $pattern_status, or the sets differ from the folder's"
  failed=$((failed + 1))
elif [[ $nothing_status != 2 ]] || ! grep -q "no file matches $delivery/\*.xml" "$work/nothing.err"; then
  echo "FAIL $delivery/*.xml: a pattern matching nothing gave $nothing_status: $(cat "$work/nothing.err")"
  failed=$((failed + 1))
fi
checked=$((checked + 1))

# A merged set, then a change-only update of it, in a folder of such a name: the update's
# new files take the place of the set's, which Windows does only when told to replace.
mkdir -p "$work/in/update"
cp examples/topography-sample.gml "$work/in/update/supply.gml"
cp tests/fixtures/update/sample-changes.gml "$work/in/update/zmiany.gml"
update_id=$checked
for side in native windows; do
  mkdir -p "$work/$side/$update_id/zbiór"
  if [[ $side == native ]]; then run=("$native"); else run=("$wine" "$exe"); fi
  status=0
  (cd "$work" && "${run[@]}" --output-dir "$side/$update_id/zbiór" --merge mapa \
    in/update/supply.gml >/dev/null 2>&1 &&
    "${run[@]}" --output-dir "$side/$update_id/zbiór" --update mapa in/update/zmiany.gml) \
    >"$work/$side.out" 2>/dev/null || status=$?
  echo "$status" >>"$work/$side.out"
done
if ! diff <(tr -d '\r' <"$work/windows.out") "$work/native.out" >/dev/null; then
  echo "FAIL merge and update: statistics or exit status differ"
  failed=$((failed + 1))
elif ! grep -q "Features replaced: 1" "$work/native.out" ||
  ! diff -r "$work/native/$update_id" "$work/windows/$update_id" >/dev/null 2>&1; then
  echo "FAIL merge and update: the updated sets differ"
  failed=$((failed + 1))
fi
checked=$((checked + 1))

# --help and the usage errors, as a person reads them: no control characters but line ends.
for args in "--help" "--product roads x.gml" "--charset latin9 x.gml" "--jobs 0 x.gml"; do
  # shellcheck disable=SC2086
  (cd "$work" && "$wine" "$exe" $args) >"$work/usage.out" 2>&1 || true
  controls=$(LC_ALL=C tr -d '\t\n\r\040-\176\200-\377' <"$work/usage.out" | wc -c)
  if [[ $controls -ne 0 || ! -s $work/usage.out ]]; then
    echo "FAIL quarvel-cli.exe $args: $(head -c 200 "$work/usage.out" | od -c | head -3)"
    failed=$((failed + 1))
  fi
  checked=$((checked + 1))
done

# In a console: on a pseudo-terminal Wine gives the program a console of its own and shows
# that console's screen on the terminal in UTF-8, so the text read back is what a console
# window shows. (A console made by a Windows program itself, AllocConsole or
# CreateConsoleScreenBuffer, takes no output under Wine 8 here.) Wine's own drawing moves
# the cursor over spaces; those moves become spaces again, its other sequences are dropped.
on_console() {
  local command
  command=$(printf '%q ' "$wine" "$exe" "$@")
  (cd "$work/console" && script -qec "$command" /dev/null) 2>&1 </dev/null |
    perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[?0-9;]*[A-Za-z]//g; s/\r//g'
}
mkdir -p "$work/console"
cp tests/fixtures/shell/two_areas.gml "$work/console/Café-Łódź.gml"
console_expect() {
  local want=$1
  shift
  on_console "$@" >"$work/console.out" || true
  if ! grep -qF -- "$want" "$work/console.out"; then
    echo "FAIL quarvel-cli.exe $* in a console: no \"$want\" in:" \
      "$(head -c 300 "$work/console.out")"
    failed=$((failed + 1))
  fi
  checked=$((checked + 1))
}
console_expect "Unable to continue processing GML file: Missing-Café-Łódź.gml" \
  --product topo Missing-Café-Łódź.gml
console_expect "Polygon objects created: 2" --product topo Café-Łódź.gml
console_expect "--jobs: must be 1 or more" --jobs 0 Café-Łódź.gml

echo "Windows build: $checked runs of quarvel-cli.exe under $("$wine" --version)," \
  "$failed differing from the native quarvel-cli"

# The window, quarvel.exe, on a virtual X server: with a server of its own.
"$wineserver" -k 2>/dev/null || true
window_status=0
scripts/windows-window-check.sh "$native" || window_status=$?
[[ $failed -eq 0 && $window_status -eq 0 ]]
