#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz/ and fuzzes each product for a bounded time; exits non-zero on any finding.
#
#   scripts/fuzz.sh [SECONDS_PER_PRODUCT]        fuzz (default 60 s per product)
#   scripts/fuzz.sh --merge [SECONDS_PER_PRODUCT] also add the new inputs that reach new code
#                                                to fuzz/corpus/<product>/ for committing
#
# Seeds: fuzz/corpus/<product>/, the test fixtures and the real sample files in
# tests/data/gml/real/. What a run finds goes to build-fuzz/corpus/<product>/; a crashing
# input goes to build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

merge=0
if [[ ${1:-} == --merge ]]; then merge=1; shift; fi
seconds=${1:-60}
build=build-fuzz

scripts/install-deps.sh
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DQUARVEL_BUILD_FUZZ=ON -DQUARVEL_BUILD_TESTS=OFF -DQUARVEL_BUILD_GUI=OFF \
  -DQUARVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target quarvel_fuzz_topo quarvel_fuzz_address quarvel_fuzz_itn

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

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$build/artifacts"
for product in topo address itn; do
  found=$build/corpus/$product
  kept=fuzz/corpus/$product
  mkdir -p "$found" "$kept"
  echo "== fuzzing as $product for ${seconds}s"
  "$build/fuzz/quarvel_fuzz_$product" "$found" "$kept" "$seeds" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=200000 \
    -artifact_prefix="$build/artifacts/$product-" -print_final_stats=1 2>"$build/fuzz-$product.log" ||
    { tail -n 60 "$build/fuzz-$product.log"; echo "fuzzing as $product found a fault"; exit 1; }
  grep -E '^(#[0-9]+ *DONE|stat::number_of_executed_units|stat::peak_rss_mb)' \
    "$build/fuzz-$product.log" || true
  if [[ $merge -eq 1 ]]; then
    "$build/fuzz/quarvel_fuzz_$product" -merge=1 -max_len=4096 "$kept" "$found" \
      2>"$build/merge-$product.log"
    echo "fuzz/corpus/$product: $(ls "$kept" | wc -l) inputs"
  fi
done
echo "fuzzing found nothing"
