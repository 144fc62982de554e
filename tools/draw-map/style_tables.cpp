#include "style_tables.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace drawmap {
namespace {

struct DashEntry {
  int pattern;
  std::initializer_list<qreal> dashes;
};
// MapInfo's line patterns 3 to 13: dots, dashes of growing length, then dash-dots.
const std::array<DashEntry, 11> kDashes = {{
    {3, {1, 1}},
    {4, {1, 3}},
    {5, {2, 2}},
    {6, {4, 2}},
    {7, {6, 3}},
    {8, {9, 3}},
    {9, {12, 4}},
    {10, {6, 2, 1, 2}},
    {11, {9, 3, 1, 3}},
    {12, {9, 2, 1, 2, 1, 2}},
    {13, {12, 3, 3, 3}},
}};
// The patterns past 13 (double lines, arrows, railways) are drawn as a plain dash.
constexpr std::initializer_list<qreal> kOtherDashes = {5, 3};

constexpr std::array<std::pair<int, Qt::BrushStyle>, 8> kBrushes = {{
    {1, Qt::NoBrush},
    {2, Qt::SolidPattern},
    {3, Qt::HorPattern},
    {4, Qt::VerPattern},
    {5, Qt::FDiagPattern},
    {6, Qt::BDiagPattern},
    {7, Qt::CrossPattern},
    {8, Qt::DiagCrossPattern},
}};
// The many finer hatches and textures past 8 all read as a dotted screen.
constexpr Qt::BrushStyle kOtherBrush = Qt::Dense6Pattern;

struct MarkerEntry {
  int shape;
  MarkerShape marker;
};
// MapInfo 3.0 symbols, which "MapInfo Symbols" repeats: filled shapes, their hollow
// outlines, shadowed shapes (drawn without shadow), and the two crosses.
constexpr std::array<MarkerEntry, 19> kBasicMarkers = {{
    {31, {Marker::None, false}},         {32, {Marker::Square, true}},
    {33, {Marker::Diamond, true}},       {34, {Marker::Circle, true}},
    {35, {Marker::Star, true}},          {36, {Marker::Triangle, true}},
    {37, {Marker::TriangleDown, true}},  {38, {Marker::Square, false}},
    {39, {Marker::Diamond, false}},      {40, {Marker::Circle, false}},
    {41, {Marker::Star, false}},         {42, {Marker::Triangle, false}},
    {43, {Marker::TriangleDown, false}}, {44, {Marker::Square, true}},
    {45, {Marker::Diamond, true}},       {46, {Marker::Circle, true}},
    {47, {Marker::Star, true}},          {49, {Marker::Cross, false}},
    {50, {Marker::Saltire, false}},
}};
// "MapInfo Cartographic" glyphs: bench mark, boundary mereing mark, pylon and tree-like
// symbols; the mereing mark is an arrow so that its rotation shows.
constexpr std::array<MarkerEntry, 7> kCartographicMarkers = {{
    {67, {Marker::Triangle, true}},
    {73, {Marker::Arrow, true}},
    {99, {Marker::Saltire, false}},
    {103, {Marker::Circle, false}},
    {104, {Marker::Circle, true}},
    {108, {Marker::Star, true}},
    {112, {Marker::Square, false}},
}};

template <std::size_t N>
MarkerShape Look(const std::array<MarkerEntry, N>& table, int shape) {
  const auto* found = std::find_if(table.begin(), table.end(),
                                   [shape](const MarkerEntry& e) { return e.shape == shape; });
  return found == table.end() ? MarkerShape{} : found->marker;
}

}  // namespace

QColor ToQColor(Colour colour) {
  return QColor(static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>(colour & 0xFF));
}

QVector<qreal> DashesOfPen(int pattern) {
  if (pattern <= 2) return {};
  const auto* found = std::find_if(kDashes.begin(), kDashes.end(),
                                   [pattern](const DashEntry& e) { return e.pattern == pattern; });
  return found == kDashes.end() ? QVector<qreal>(kOtherDashes) : QVector<qreal>(found->dashes);
}

qreal PenWidthInPixels(int width) {
  if (width > 10) return std::max(1.0, (width - 10) / 10.0 * 96.0 / 72.0);
  return std::clamp(width, 1, 7);
}

Qt::BrushStyle BrushStyleOf(int pattern) {
  const auto* found = std::find_if(kBrushes.begin(), kBrushes.end(),
                                   [pattern](const auto& entry) { return entry.first == pattern; });
  return found == kBrushes.end() ? kOtherBrush : found->second;
}

MarkerShape MarkerOf(const SymbolStyle& symbol) {
  if (symbol.font == "MapInfo Cartographic") return Look(kCartographicMarkers, symbol.shape);
  return Look(kBasicMarkers, symbol.shape);
}

}  // namespace drawmap
