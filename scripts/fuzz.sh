#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz/ and fuzzes each for a bounded time; exits non-zero on any finding.
#
#   scripts/fuzz.sh [SECONDS]          fuzz (default 60 s per product, a third of it for each
#                                      other target)
#   scripts/fuzz.sh --merge [SECONDS]  also add the new inputs that reach new code to
#                                      fuzz/corpus/<target>/ for committing
#
# A longer search, for example before a release: scripts/fuzz.sh --merge 3600
#
# Targets: topo, address and itn convert an input as that product in memory (twice: serially
# and in parts); files does the same through files, for the paths a run takes on disk;
# charset converts arbitrary text to Windows-1252; merge judges arbitrary repeats of TOIDs;
# update applies arbitrary changes to arbitrary (and damaged) holdings.
# Seeds: fuzz/corpus/<target>/, and for the conversions the test fixtures and the real sample
# files in tests/data/gml/real/. What a run finds goes to build-fuzz/corpus/<target>/; a
# crashing input goes to build-fuzz/artifacts/. Each target's runs per second are printed.
set -euo pipefail
cd "$(dirname "$0")/.."

merge=0
if [[ ${1:-} == --merge ]]; then merge=1; shift; fi
seconds=${1:-60}
short=$(( (seconds + 2) / 3 ))
build=build-fuzz
targets=(topo address itn files charset merge update)

scripts/install-deps.sh
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DQUARVEL_BUILD_FUZZ=ON -DQUARVEL_BUILD_TESTS=OFF -DQUARVEL_BUILD_GUI=OFF \
  -DQUARVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target "${targets[@]/#/quarvel_fuzz_}"

# Every GML-like file of the fixtures and the real samples, flattened into one folder.
seeds=$build/seeds
rm -rf "$seeds" && mkdir -p "$seeds"
for folder in tests/fixtures tests/data/gml/real; do
  [[ -d $folder ]] || { echo "missing seed folder $folder"; exit 1; }
  find "$folder" -type f \( -name '*.gml' -o -name '*.xml' \) -print0 |
    while IFS= read -r -d '' file; do
      cp "$file" "$seeds/${file//\//_}"
    done
done
empty=$build/no-seeds
mkdir -p "$empty"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$build/artifacts"
printf '%-8s %8s %10s\n' target seconds runs/s
for target in "${targets[@]}"; do
  found=$build/corpus/$target
  kept=fuzz/corpus/$target
  mkdir -p "$found" "$kept"
  # Inputs of up to 32 KB reach as much of a conversion in a minute as inputs of 64 KB do
  # (measured by the coverage printed), in a third more runs; the target through files takes
  # longer ones, for the paths of large files.
  time=$seconds from=$seeds max_len=32768
  case $target in
    topo|address|itn) ;;
    files) time=$short max_len=200000 ;;
    charset) time=$short ;;
    *) time=$short from=$empty ;;
  esac
  "$build/fuzz/quarvel_fuzz_$target" "$found" "$kept" "$from" \
    -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 2>"$build/fuzz-$target.log" ||
    { tail -n 60 "$build/fuzz-$target.log"; echo "fuzzing $target found a fault"; exit 1; }
  runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$build/fuzz-$target.log")
  printf '%-8s %8s %10.0f\n' "$target" "$time" "$(awk -v r="${runs:-0}" -v t="$time" 'BEGIN {print r / t}')"
  if [[ $merge -eq 1 ]]; then
    "$build/fuzz/quarvel_fuzz_$target" -merge=1 -max_len=4096 "$kept" "$found" \
      2>"$build/merge-$target.log"
    echo "  fuzz/corpus/$target: $(ls "$kept" | wc -l) inputs"
  fi
done
echo "fuzzing found nothing"
