/*
 * Turns parsed MIF layers into one picture. A first walk over the objects finds the extent of the
 * map, from which the viewport derives a single scale and the picture's height for the width asked
 * for. Four passes then paint regions, polylines, points and texts, so a region in the last layer
 * still lies beneath a line in the first. The drawing functions share one signature, which lets a
 * table pair them with their kinds, and one painter, so those that move its origin restore it
 * before they return.
 */
#include "map_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "style_tables.h"

namespace drawmap {
namespace {

// Pixels kept free on each side. The extent counts positions only, so symbols and thick lines at
// the map's edge spill into this strip.
constexpr int kMargin = 16;
// Symbol sizes are points; the picture is taken as a 96 dots-per-inch screen.
constexpr double kPixelsPerPoint = 96.0 / 72.0;
// Beyond this the picture would be a sliver: a very tall map is squeezed instead.
constexpr double kMaxHeightToWidth = 3.0;

// Starts inside out, so the first point added sets all four sides and Empty() holds until then. A
// single point gives equal sides and is not empty.
struct Bounds {
  double minX = std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity();
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();

  void Add(const MapPoint& p) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  bool Empty() const { return minX > maxX; }
};

Bounds BoundsOf(const std::vector<MifLayer>& layers) {
  Bounds bounds;
  for (const auto& layer : layers) {
    for (const auto& object : layer.objects) {
      for (const auto& part : object.parts) {
        for (const auto& p : part) bounds.Add(p);
      }
      // A text has its position in its corners, not in parts; the box is taken unrotated.
      if (object.kind == ObjectKind::Text) {
        bounds.Add(object.corner1);
        bounds.Add(object.corner2);
      }
    }
  }
  return bounds;
}

// Map metres to picture pixels, y turned so that north is up.
class Viewport {
 public:
  // Needs bounds that are not empty and a width above 2 * kMargin. Width sets the scale, height
  // does so when all points share one x, and a lone position gets 1.0.
  Viewport(const Bounds& bounds, int width) : bounds_(bounds) {
    const double inner = width - 2 * kMargin;
    const double dx = bounds.maxX - bounds.minX;
    const double dy = bounds.maxY - bounds.minY;
    scale_ = dx > 0 ? inner / dx : (dy > 0 ? inner / dy : 1.0);
    // For a width of 1000, inner is 968. A map 100 wide and 1000 high would get scale 9.68 and
    // 9680 pixels of height, so the scale drops to 2.904, giving about 2904. Both axes shrink
    // alike, and the map then fills only some 290 pixels from the left margin.
    if (dy * scale_ > inner * kMaxHeightToWidth) scale_ = inner * kMaxHeightToWidth / dy;
    height_ = static_cast<int>(std::ceil(dy * scale_)) + 2 * kMargin;
  }

  QPointF ToPixel(const MapPoint& p) const {
    return {kMargin + (p.x - bounds_.minX) * scale_, kMargin + (bounds_.maxY - p.y) * scale_};
  }
  double Scale() const { return scale_; }
  int Height() const { return height_; }

 private:
  Bounds bounds_;
  double scale_ = 1;
  int height_ = 0;
};

QPen PenOf(const PenStyle& style) {
  QPen pen(ToQColor(style.colour), PenWidthInPixels(style.width));
  pen.setJoinStyle(Qt::RoundJoin);
  const auto dashes = DashesOfPen(style.pattern);
  // Qt's default square cap lengthens each dash by half the pen's width at both ends and would eat
  // into the gaps, hence the flat cap.
  if (!dashes.isEmpty()) {
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern(dashes);
  }
  return pen;
}

QPolygonF PolygonOf(const std::vector<MapPoint>& points, const Viewport& view) {
  QPolygonF polygon;
  polygon.reserve(static_cast<qsizetype>(points.size()));
  for (const auto& p : points) polygon << view.ToPixel(p);
  return polygon;
}

void DrawRegion(QPainter& painter, const MifLayer&, const MapObject& object, const Viewport& view) {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);  // inner rings are holes
  // All rings go into one path because the odd-even count works within a path: a point in a hole
  // lies inside two rings and stays empty, one on an island in that hole lies inside three and is
  // filled.
  for (const auto& ring : object.parts) {
    path.addPolygon(PolygonOf(ring, view));
    path.closeSubpath();
  }
  const BrushStyle& brush = object.brush;
  const Qt::BrushStyle fill = BrushStyleOf(brush.pattern);
  if (fill != Qt::NoBrush) {
    // A hatch paints only its lines, so the back colour has to go down first, unless the brush
    // lets the map show through.
    if (fill != Qt::SolidPattern && !brush.transparentBack) {
      painter.fillPath(path, ToQColor(brush.back));
    }
    painter.fillPath(path, QBrush(ToQColor(brush.fore), fill));
  }
  if (object.pen.pattern != 1) painter.strokePath(path, PenOf(object.pen));
}

void DrawPline(QPainter& painter, const MifLayer&, const MapObject& object, const Viewport& view) {
  if (object.pen.pattern == 1) return;
  painter.setPen(PenOf(object.pen));
  painter.setBrush(Qt::NoBrush);
  for (const auto& section : object.parts) painter.drawPolyline(PolygonOf(section, view));
}

// Corners lie on a circle about the origin, counted anticlockwise from startDegrees. The sine is
// negated because the picture's y points down: three corners from 90 degrees put the tip at (0,
// -r) and the base at y = r / 2.
QPolygonF Regular(int corners, double radius, double startDegrees) {
  QPolygonF polygon;
  for (int i = 0; i < corners; ++i) {
    const double a = (startDegrees + 360.0 * i / corners) * M_PI / 180.0;
    polygon << QPointF(radius * std::cos(a), -radius * std::sin(a));
  }
  return polygon;
}

QPolygonF StarPolygon(double radius) {
  QPolygonF star;
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 == 0 ? radius : radius * 0.45;
    const double a = (90.0 + 36.0 * i) * M_PI / 180.0;
    star << QPointF(r * std::cos(a), -r * std::sin(a));
  }
  return star;
}

// The marker centred on the origin, pointing east (an arrow) or up (triangles).
void DrawMarker(QPainter& painter, Marker marker, double r) {
  // The caller has already set the origin, rotation, pen and brush; r is half the marker's extent.
  switch (marker) {
    case Marker::None:
      return;
    case Marker::Square:
      painter.drawRect(QRectF(-r, -r, 2 * r, 2 * r));
      return;
    case Marker::Diamond:
      painter.drawPolygon(Regular(4, r, 90));
      return;
    case Marker::Circle:
      painter.drawEllipse(QPointF(0, 0), r, r);
      return;
    case Marker::Star:
      painter.drawPolygon(StarPolygon(r));
      return;
    case Marker::Triangle:
      painter.drawPolygon(Regular(3, r, 90));
      return;
    case Marker::TriangleDown:
      painter.drawPolygon(Regular(3, r, 270));
      return;
    case Marker::Cross:
      painter.drawLine(QPointF(-r, 0), QPointF(r, 0));
      painter.drawLine(QPointF(0, -r), QPointF(0, r));
      return;
    case Marker::Saltire:
      painter.drawLine(QPointF(-r, -r), QPointF(r, r));
      painter.drawLine(QPointF(-r, r), QPointF(r, -r));
      return;
    case Marker::Arrow:
      painter.drawPolygon(QPolygonF{QPointF(r, 0), QPointF(-r, -0.6 * r), QPointF(-0.4 * r, 0),
                                    QPointF(-r, 0.6 * r)});
      return;
  }
}

void DrawPoint(QPainter& painter, const MifLayer&, const MapObject& object, const Viewport& view) {
  if (object.parts.empty() || object.parts.front().empty()) return;
  const SymbolStyle& symbol = object.symbol;
  const MarkerShape shape = MarkerOf(symbol);
  const QColor colour = ToQColor(symbol.colour);
  painter.save();
  painter.translate(view.ToPixel(object.parts.front().front()));
  painter.rotate(-symbol.rotation);  // MapInfo turns anticlockwise, the picture's y points down
  painter.setPen(QPen(colour, shape.filled ? 1.0 : 1.5));
  painter.setBrush(shape.filled ? QBrush(colour) : QBrush(Qt::NoBrush));
  // Half the size in pixels: 12 points are 16 pixels, so r is 8. The floor of 1.5 keeps tiny
  // symbols visible.
  DrawMarker(painter, shape.marker, std::max(1.5, symbol.size * kPixelsPerPoint / 2));
  painter.restore();
}

// The style is a sum of bits, so 515 gives bold, italic capitals. The halo bit is left to
// DrawText, and the style's size plays no part, as the box decides the height.
QFont FontOf(const FontStyle& style) {
  QFont font(QString::fromStdString(style.name));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(100);  // scaled to the text box when drawn
  font.setBold((style.style & 1) != 0);
  font.setItalic((style.style & 2) != 0);
  font.setUnderline((style.style & 4) != 0);
  font.setStrikeOut((style.style & 8) != 0);
  if ((style.style & 512) != 0) font.setCapitalization(QFont::AllUppercase);
  return font;
}

QString TextOf(const MapObject& object, const std::string& charset) {
  const auto bytes = QByteArray::fromStdString(object.text);
  return charset == "UTF-8" ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

// The text fills its box's height, turned about the box's top left corner; its width is the
// font's own, so a box measured wrong shows as text that over- or undershoots it.
void DrawText(QPainter& painter, const MifLayer& layer, const MapObject& object,
              const Viewport& view) {
  const QString text = TextOf(object, layer.charset);
  const double height = std::abs(object.corner1.y - object.corner2.y) * view.Scale();
  const double width = std::abs(object.corner2.x - object.corner1.x) * view.Scale();
  // Besides skipping illegible text, this keeps k above zero for the division in the halo's width.
  if (text.isEmpty() || height < 0.5) return;
  const QFont font = FontOf(object.font);
  const QFontMetricsF metrics(font);
  const double k = height / metrics.height();
  const double natural = metrics.horizontalAdvance(text) * k;
  constexpr std::array<double, 3> kShare = {0.0, 0.5, 1.0};  // Left, Center, Right
  // kShare is indexed by Justify, so its order must follow the enum. A box 100 pixels wide around
  // 80 pixels of text shifts it by 0, 10 or 20; wider text gives a negative shift.
  const double offset = (width - natural) * kShare[static_cast<std::size_t>(object.justify)];
  QPainterPath path;
  // addText places the baseline, so going down by the ascent puts the line's top at y = 0.
  path.addText(0, metrics.ascent(), font, text);
  painter.save();
  painter.translate(view.ToPixel(object.corner1));
  painter.rotate(-object.angle);
  // Shifting after the rotation moves the text along its own line, and shifting before the scaling
  // keeps the offset in pixels.
  painter.translate(offset, 0);
  painter.scale(k, k);
  // The halo goes first so that the fill covers its inner half. Dividing by k undoes the scaling,
  // leaving a stroke 3 pixels wide.
  if ((object.font.style & 256) != 0) {
    painter.strokePath(path, QPen(ToQColor(object.font.back), 3.0 / k));
  }
  painter.fillPath(path, ToQColor(object.font.colour));
  painter.restore();
}

using Drawer = void (*)(QPainter&, const MifLayer&, const MapObject&, const Viewport&);
// One pass over all layers for each kind of object, in this order.
constexpr std::array<std::pair<ObjectKind, Drawer>, 4> kPasses = {{
    {ObjectKind::Region, DrawRegion},
    {ObjectKind::Pline, DrawPline},
    {ObjectKind::Point, DrawPoint},
    {ObjectKind::Text, DrawText},
}};

}  // namespace

// Returns a null image when no object has a position, which the caller must check for. An object
// whose kind has no entry in kPasses would still widen the bounds but not be drawn.
QImage DrawMap(const std::vector<MifLayer>& layers, int width) {
  const Bounds bounds = BoundsOf(layers);
  if (bounds.Empty()) return {};
  const Viewport view(bounds, width);
  QImage picture(width, view.Height(), QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const auto& [kind, draw] : kPasses) {
    for (const auto& layer : layers) {
      for (const auto& object : layer.objects) {
        if (object.kind == kind) draw(painter, layer, object, view);
      }
    }
  }
  return picture;
}

}  // namespace drawmap
