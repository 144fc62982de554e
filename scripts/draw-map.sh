#!/usr/bin/env bash
# Draws the pictures of docs/map.md: the bundled sample and a small generated delivery,
# converted by quarvel-cli and drawn by tools/draw-map with the styles the layers carry.
#
#   scripts/draw-map.sh [BUILD_DIR]      (default build/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DQUARVEL_BUILD_GUI=ON -DQUARVEL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target quarvel-cli draw-map generate_topography
cli=$build/src/quarvel-cli
draw=$build/tools/draw-map/draw-map

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The layers in drawing order; draw-map draws areas, lines, points and text in passes, so
# within a pass landform hatching lies over the areas it marks.
layers() { for suffix in ta tf tl bl tp cs ct; do echo "$1_$suffix.mif"; done; }

mkdir "$work/sample"
"$cli" --output-dir "$work/sample" examples/topography-sample.gml >/dev/null
mapfile -t sample < <(layers "$work/sample/topography-sample")
"$draw" --width 1000 docs/map-sample.png "${sample[@]}"

# A delivery of three overlapping chunks, merged into one layer set as a user would.
mkdir "$work/delivery"
chunks=()
for i in 0 1 2; do
  chunk=$work/delivery/chunk-$i.gml
  "$build/bench/generate_topography" "$chunk" 100K --chunk "$i" --overlap 0.1 \
    --extent 400 >/dev/null
  chunks+=("$chunk")
done
"$cli" --merge delivery --output-dir "$work/delivery" "${chunks[@]}" >/dev/null
mapfile -t delivery < <(layers "$work/delivery/delivery")
"$draw" --width 1000 docs/map-delivery.png "${delivery[@]}"
