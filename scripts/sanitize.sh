#!/usr/bin/env bash
# Builds the engine, the command line and the engine tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs the whole test suite there. Any report
# fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-asan

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DQUARVEL_BUILD_GUI=OFF -DQUARVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir "$build" --output-on-failure -j2
