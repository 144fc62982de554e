#!/usr/bin/env bash
# Takes the pictures of the desktop window shown in the README, under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build --target shell_screenshots
mkdir -p docs
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
  build/tests/shell/shell_screenshots examples/topography-sample.gml docs
echo "docs/window-after-run.png and docs/filename-dialog.png written"
