#!/usr/bin/env bash
# Builds the engine, the command line and the engine tests with sanitizers and runs the whole
# test suite there. Any report fails the run.
#
#   scripts/sanitize.sh            AddressSanitizer and UndefinedBehaviorSanitizer, build-asan/
#   scripts/sanitize.sh --thread   ThreadSanitizer (clang 14), build-tsan/: the files scanned in
#                                  parts on several cores, and the batches run side by side
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
if [[ ${1:-} == --thread ]]; then
  build=build-tsan
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DQUARVEL_BUILD_GUI=OFF -DQUARVEL_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j2
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir "$build" --output-on-failure -j2
  exit 0
fi

build=build-asan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DQUARVEL_BUILD_GUI=OFF -DQUARVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir "$build" --output-on-failure -j2
