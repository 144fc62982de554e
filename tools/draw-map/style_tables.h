// MapInfo's pen patterns, brush patterns and symbol shapes as Qt draws them. MapInfo's own
// pattern bitmaps and symbol fonts are not at hand, so each maps to a near stand-in.
#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QVector>

#include "map_objects.h"

namespace drawmap {

QColor ToQColor(Colour colour);

// Dashes in multiples of the pen's width; empty for a solid line. Pattern 1 draws nothing.
QVector<qreal> DashesOfPen(int pattern);

// Pen widths 1 to 7 are pixels; from 11 on MapInfo counts tenths of a point plus 10.
qreal PenWidthInPixels(int width);

// Qt::NoBrush for pattern 1; the fill drawn over the background colour otherwise.
Qt::BrushStyle BrushStyleOf(int pattern);

enum class Marker {
  None,
  Square,
  Diamond,
  Circle,
  Star,
  Triangle,
  TriangleDown,
  Cross,
  Saltire,
  Arrow
};

struct MarkerShape {
  Marker marker = Marker::Circle;
  bool filled = true;
};

// The stand-in for a symbol: its shape code read in the symbol set its font names.
MarkerShape MarkerOf(const SymbolStyle& symbol);

}  // namespace drawmap
