#!/usr/bin/env bash
# Builds everything and runs every test: the suite as built for use, the Windows build (the
# command line, the window and the installer) under Wine, the same suite under AddressSanitizer and UndefinedBehaviorSanitizer and under
# ThreadSanitizer, and a bounded fuzzing pass per product.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
# build/ is shared with ./run.sh, which installs only what the command line needs and so may
# have configured it without the tests or the window: every part is asked for by name, and a
# build that found no tests (GoogleTest missing) fails instead of passing empty.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUARVEL_BUILD_TESTS=ON -DQUARVEL_BUILD_GUI=ON -DQUARVEL_BUILD_BENCH=ON
cmake --build build
ctest --test-dir build --output-on-failure -j2 --no-tests=error
# The Windows build of the command line, under Wine, must write the same files.
scripts/windows-check.sh build/src/quarvel-cli
# The Windows downloads: the zip and the installer, installed and removed again under Wine.
scripts/windows-package.sh --check build/src/quarvel-cli
scripts/sanitize.sh
scripts/sanitize.sh --thread
scripts/fuzz.sh "${QUARVEL_FUZZ_SECONDS:-60}"
