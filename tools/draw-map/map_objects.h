// The graphic objects of a MIF layer as the drawer holds them: each object's geometry in map
// units and the styles its clauses give it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace drawmap {

struct MapPoint {
  double x = 0;
  double y = 0;
};

// MapInfo's colour number: red * 65536 + green * 256 + blue.
using Colour = std::uint32_t;

// The defaults are MapInfo's own, used when an object carries no clause of that kind.
struct PenStyle {
  int width = 1;
  int pattern = 2;
  Colour colour = 0;
};

struct BrushStyle {
  int pattern = 2;
  Colour fore = 0xFFFFFF;
  Colour back = 0xFFFFFF;
  bool transparentBack = false;  // the two-value form, Brush (pattern,fore)
};

struct SymbolStyle {
  int shape = 35;
  Colour colour = 0;
  int size = 12;     // points
  std::string font;  // empty for MapInfo 3.0 symbols
  int fontStyle = 0;
  double rotation = 0;  // degrees, anticlockwise
};

struct FontStyle {
  std::string name = "Arial";
  int style = 0;  // MapInfo's bits: 1 bold, 2 italic, 4 underline, 256 halo, 512 capitals
  int size = 0;
  Colour colour = 0;
  Colour back = 0xFFFFFF;
};

enum class Justify { Left, Center, Right };

enum class ObjectKind { Region, Pline, Point, Text };

struct MapObject {
  ObjectKind kind = ObjectKind::Point;
  // A region's rings, a polyline's sections, or the one position of a point.
  std::vector<std::vector<MapPoint>> parts;
  PenStyle pen;
  BrushStyle brush;
  SymbolStyle symbol;
  FontStyle font;
  // Text objects: the string and the two corners of the unrotated box; the first corner is
  // the box's top left, about which the text turns by angle.
  std::string text;
  MapPoint corner1;
  MapPoint corner2;
  double angle = 0;
  Justify justify = Justify::Left;
};

struct MifLayer {
  std::string charset = "WindowsLatin1";  // as the header's Charset line names it
  std::vector<MapObject> objects;
  std::size_t emptyObjects = 0;  // "none": a feature without geometry
  // Objects not drawn, by their keyword: kinds the drawer does not know and known kinds
  // whose lines could not be read.
  std::map<std::string, std::size_t> skipped;
  std::size_t badClauses = 0;  // style clauses whose values could not be read
};

}  // namespace drawmap
