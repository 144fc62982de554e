#!/usr/bin/env bash
# Converts the bundled Topography sample into out/ and prints the run's statistics.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --cli
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target quarvel-cli
mkdir -p out
build/src/quarvel-cli --output-dir out examples/topography-sample.gml "$@"
