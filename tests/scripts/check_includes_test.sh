#!/usr/bin/env bash
# check_includes_test.sh CHECK_SCRIPT: the include check refuses an arrow pointing up (the
# engine reaching into parallel/, which sits above it) and lets one pointing down pass; it
# refuses an engine class's member defined in a product folder, not its use there.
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

mkdir -p "$tree/address_itn"
printf 'void Use(Conversion& c) {\n  Conversion::Helper(c);\n  c.FeatureContext::Reset();\n}\n' \
  >"$tree/address_itn/uses.cpp"
bash "$check" "$tree" >"$tree.out" 2>&1 || fail "a use of an engine class refused: $(cat "$tree.out")"
printf '#include <string>\n\nstd::string_view Conversion::FindRoadName() const {}\n' \
  >"$tree/address_itn/member.cpp"
printf 'void FeatureContext::Skip() {}\n' >"$tree/engine/member.cpp"
if bash "$check" "$tree" >"$tree.out" 2>&1; then fail "a member defined in address_itn/ passed"; fi
grep -q 'address_itn/member.cpp:3: address_itn/ defines a member of an engine class' "$tree.out" ||
  fail "the refusal does not name the line: $(cat "$tree.out")"
[[ $(grep -c 'defines a member' "$tree.out") == 1 ]] ||
  fail "more than the one definition refused: $(cat "$tree.out")"
rm "$tree/address_itn/member.cpp"

mkdir "$tree/newroom"
if bash "$check" "$tree" >"$tree.out" 2>&1; then fail "a folder without a rule passed"; fi
rm -f "$tree.out"
echo PASS
