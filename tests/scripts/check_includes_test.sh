#!/usr/bin/env bash
# check_includes_test.sh CHECK_SCRIPT: the include check refuses an arrow pointing up (the
# engine reaching into parallel/, which sits above it) and lets one pointing down pass.
set -u
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$tree/engine" "$tree/parallel"
printf '#include "input/byte_source.h"\n#include "engine/conversion.h"\n' >"$tree/engine/down.h"
printf '#include "engine/feature_scan_strategy.h"\n' >"$tree/parallel/down.h"
bash "$check" "$tree" >"$tree.out" 2>&1 || fail "downward includes refused: $(cat "$tree.out")"

printf '#include <vector>\n  #  include "parallel/part_scanner.h"\n' >"$tree/engine/up.cpp"
if bash "$check" "$tree" >"$tree.out" 2>&1; then fail "engine/ including parallel/ passed"; fi
grep -q 'engine/up.cpp:2: engine/ may not include parallel/' "$tree.out" ||
  fail "the refusal does not name the line: $(cat "$tree.out")"
rm "$tree/engine/up.cpp"

mkdir "$tree/newroom"
if bash "$check" "$tree" >"$tree.out" 2>&1; then fail "a folder without a rule passed"; fi
rm -f "$tree.out"
echo PASS
