// The Topography style table: feature code to brush, pen, symbol and font clauses, refined
// by make or theme for a few codes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "mif/styles.h"

namespace quarvel {

namespace {

// These four are the starting point of each lookup: a code with no row gets them all, and a row
// replaces only the clauses it fills. The text equals kBrushPale, but the two constants are not
// linked, so a new default colour has to be set in both if they are to stay alike.
constexpr std::string_view kDefaultBrush = "Brush (2,16777164,16777164)";
// Colour 0 is black, so a feature left on the defaults has a pale fill with a visible outline,
// unlike the pairs below whose pens match their fills.
constexpr std::string_view kDefaultPen = "Pen (1,2,0)";
constexpr std::string_view kDefaultSymbol = "Symbol (34,0,4,\"MapInfo Symbols\",0,0)";
constexpr std::string_view kDefaultFont = "Font (\"Arial\",0,0,0)";

// Tells TopoStyle which of its two text arguments to look at, and against which rows. Both make
// variants share kByMake and differ only in how many of its rows they test.
enum class Refinement { None, ByMake, ByMakeWithoutUnknown, ByTheme };

// One row per feature code; an empty clause keeps the default.
struct StyleRule {
  // The search key, compared by both the order check and the binary search.
  std::int32_t featureCode;
  std::string_view brush;
  std::string_view pen;
  // Passed on exactly as spelled: leading spaces and the capitals of SYMBOL stay in the text, as
  // nothing in this lookup trims or normalises a clause.
  std::string_view symbol;
  std::string_view font;
  // The initialiser lets a row stop after its font; such a row ignores make and theme.
  Refinement refinement = Refinement::None;
};

// Each brush below is paired with a pen of the same colour, so that the outline merges into the
// fill. Change both numbers together, or areas gain a visible border. A colour is red * 65536 +
// green * 256 + blue: 16764057 is 255, 204, 153.
constexpr std::string_view kBrushBuff = "Brush (2,16764057,16764057)";
constexpr std::string_view kPenBuff = "Pen (1,2,16764057)";
constexpr std::string_view kBrushManmade = "Brush (2,16772272,16772272)";
constexpr std::string_view kPenManmade = "Pen (1,2,16772272)";
constexpr std::string_view kBrushPale = "Brush (2,16777164,16777164)";
constexpr std::string_view kPenPale = "Pen (1,2,16777164)";
constexpr std::string_view kBrushBuilding = "Brush (2,13408614,13408614)";
// Row 10188 spells out this same pen as a literal, so a change here does not reach it.
constexpr std::string_view kPenBuilding = "Pen (1,2,13408614)";
constexpr std::string_view kBrushWater = "Brush (2,10092543,10092543)";
constexpr std::string_view kPenWater = "Pen (1,2,10092543)";
constexpr std::string_view kBrushNatural = "Brush (2,13434828,13434828)";
constexpr std::string_view kPenNatural = "Pen (1,2,13434828)";
constexpr std::string_view kBrushRoad = "Brush (2,13421772,13421772)";
constexpr std::string_view kPenRoad = "Pen (1,2,13421772)";

// Sorted by feature code.
constexpr std::array kStyleRules = {
    StyleRule{10017, {}, "Pen (1,2,16711680)", {}, {}},
    StyleRule{10018, {}, "Pen (1,2,16711680)", {}, {}},
    StyleRule{10021, kBrushBuff, kPenBuff, {}, {}},
    StyleRule{10023, {}, "Pen (1,2,16711680)", {}, {}},
    StyleRule{10025, kBrushBuff, kPenBuff, {}, {}},
    StyleRule{10031, kBrushManmade, kPenManmade, {}, {}},
    StyleRule{10041, {}, "Pen (1,8,0)", {}, {}},
    StyleRule{10044, {}, {}, {}, {}, Refinement::ByMake},
    StyleRule{10048, {}, {}, "  SYMBOL (108,32768,10,\"MapInfo Cartographic\",0,0)", {}},
    StyleRule{10050, {}, {}, "  SYMBOL (104,32768,10,\"MapInfo Cartographic\",0,0)", {}},
    StyleRule{10051, {}, {}, "  SYMBOL (103,8388608,10,\"MapInfo Cartographic\",0,0)", {}},
    StyleRule{10053, kBrushPale, kPenPale, {}, {}},
    StyleRule{10054, kBrushManmade, kPenManmade, {}, {}},
    StyleRule{10056, {}, {}, {}, {}, Refinement::ByMake},
    StyleRule{10062, "Brush (44,255,13693183)", "Pen (1,2,13693183)", {}, {}},
    StyleRule{10064, {}, "Pen (1,2,16711680)", {}, {}},
    StyleRule{10065, kBrushPale, kPenPale, {}, {}},
    StyleRule{10066, {}, {}, "  Symbol (67,255,10,\"MapInfo Cartographic\",0,0)", {}},
    StyleRule{10072, {}, {}, "  Symbol (112,0,14,\"MapInfo Cartographic\",0,0)", {}},
    StyleRule{10074, {}, {}, {}, "Font (\"Arial\",0,2,0)"},
    StyleRule{10076, kBrushBuilding, kPenBuilding, {}, {}},
    StyleRule{10077, {}, {}, {}, "Font (\"Arial\",0,2,0)"},
    StyleRule{10082, {}, {}, "Symbol (73,255,10,\"MapInfo Cartographic\",0,0)", {}},
    StyleRule{10083, {}, "Pen (1,2,39423)", {}, {}},
    StyleRule{10085, {}, {}, "  Symbol (34,255,3,\"MapInfo Symbols\",0,0)", {}},
    StyleRule{10086, {}, {}, {}, "Font (\"Arial\",0,0,255)"},
    StyleRule{10087, {}, "Pen (1,2,39423)", {}, {}},
    StyleRule{10088, {}, {}, "  Symbol (34,255,3,\"MapInfo Symbols\",0,0)", {}},
    StyleRule{10089, kBrushWater, kPenWater, {}, {}},
    StyleRule{10090, {}, {}, {}, "Font (\"Arial\",0,0,255)"},
    StyleRule{10092, {}, "Pen (1,2,39423)", {}, {}},
    StyleRule{10093, {}, {}, {}, {}, Refinement::ByMakeWithoutUnknown},
    StyleRule{10095, {}, "Pen (1,3,32768)", {}, {}},
    StyleRule{10096, "Brush (16,32768)", "Pen (1,3,32768)", {}, {}},
    StyleRule{10097, {}, "Pen (1,3,32768)", {}, {}},
    StyleRule{10098, {}, "Pen (1,3,32768)", {}, {}},
    StyleRule{10099, kBrushNatural, kPenNatural, {}, {}},
    StyleRule{10100, {}, {}, "  Symbol (34,0,4,\"MapInfo Symbols\",0,0)", {}},
    StyleRule{10101, {}, "Pen (1,3,32768)", {}, {}},
    StyleRule{10103, {}, "Pen (1,3,32768)", {}, {}},
    StyleRule{10104, {}, "Pen (1,3,32768)", {}, {}},
    StyleRule{10110, {}, "Pen (1,3,32768)", {}, {}},
    StyleRule{10111, kBrushNatural, kPenNatural, {}, {}},
    StyleRule{10113, {}, {}, {}, {}, Refinement::ByTheme},
    StyleRule{10114, {}, "Pen (1,5,0)", {}, {}},
    StyleRule{10115, {}, {}, {}, {}, Refinement::ByTheme},
    StyleRule{10116, kBrushPale, kPenPale, {}, {}},
    StyleRule{10119, kBrushManmade, kPenManmade, {}, {}},
    StyleRule{10123, kBrushRoad, kPenRoad, {}, {}},
    StyleRule{10125, {}, "Pen (1,8,0)", {}, {}},
    StyleRule{10126, kBrushPale, kPenPale, {}, {}},
    StyleRule{10127, {}, "Pen (1,8,16711935)", {}, {}},
    StyleRule{10128, {}, "Pen (1,6,16711935)", {}, {}},
    StyleRule{10130, {}, {}, "Symbol (99,8421504,12,\"MapInfo Cartographic\",0,0)", {}},
    StyleRule{10131, {}, "Pen (1,8,16711935)", {}, {}},
    StyleRule{10133, {}, {}, {}, "Font (\"Arial\",0,2,16711935)"},
    StyleRule{10135, {}, "Pen (1,6,16711935)", {}, {}},
    StyleRule{10136, {}, "Pen (1,11,16711935)", {}, {}},
    StyleRule{10157, {}, "Pen (1,8,0)", {}, {}},
    StyleRule{10162, {}, "Pen (1,6,0)", {}, {}},
    StyleRule{10164, {}, "Pen (1,6,0)", {}, {}},
    StyleRule{10167, kBrushRoad, kPenRoad, {}, {}},
    StyleRule{10168, {}, "Pen (1,7,0)", {}, {}},
    StyleRule{10172, kBrushRoad, kPenRoad, {}, {}},
    StyleRule{10173, {}, "Pen (1,8,0)", {}, {}},
    StyleRule{10175, {}, "Pen (1,7,0)", {}, {}},
    StyleRule{10177, {}, {}, "Symbol (73,0,10,\"MapInfo Cartographic\",0,0)", {}},
    StyleRule{10183, kBrushManmade, kPenManmade, {}, {}},
    StyleRule{10185, kBrushBuilding, kPenBuilding, {}, {}},
    StyleRule{10187, kBrushBuilding, kPenBuilding, {}, {}},
    StyleRule{10188, {}, "Pen (1,2,13408614)", {}, {}},
    StyleRule{10190, kBrushBuff, kPenBuff, {}, {}},
    StyleRule{10193, kBrushBuilding, kPenBuilding, {}, {}},
    StyleRule{10197, {}, {}, "  Symbol (50,0,5,\"MapInfo Symbols\",0,0)", {}},
    StyleRule{10199, kBrushPale, kPenPale, {}, {}},
    StyleRule{10202, {}, {}, "  Symbol (50,16711935,5,\"MapInfo Symbols\",0,0)", {}},
    StyleRule{10203, kBrushWater, kPenWater, {}, {}},
    StyleRule{10204, {}, {}, {}, "Font (\"Arial\",0,0,255)"},
    StyleRule{10207, {}, {}, {}, "Font (\"Arial\",0,0,255)"},
    StyleRule{10208, {}, "Pen (1,2,39423)", {}, {}},
    StyleRule{10209, {}, {}, "  Symbol (34,255,3,\"MapInfo Symbols\",0,0)", {}},
    StyleRule{10210, kBrushWater, kPenWater, {}, {}},
    StyleRule{10211, {}, "Pen (1,2,39423)", {}, {}},
    StyleRule{10212, {}, "Pen (1,6,39423)", {}, {}},
    StyleRule{10217, kBrushPale, kPenPale, {}, {}},
};

// The binary search in TopoStyle relies on this order. A row put in the wrong place stops the
// build here instead of making some codes miss their rows at run time.
static_assert(std::is_sorted(kStyleRules.begin(), kStyleRules.end(),
                             [](const StyleRule& a, const StyleRule& b) {
                               // Equal neighbours pass this test, so keeping codes unique is up to
                               // whoever adds a row: the search stops at the first of two equal
                               // codes.
                               return a.featureCode < b.featureCode;
                             }));

// The tests are independent and run in order, so a later match overrides an earlier one.
struct Conditional {
  // Must equal the feature's text exactly, letter case included.
  std::string_view value;
  // Empty leaves the brush as it was.
  std::string_view brush;
  // Copied without a test for empty, so every row needs a pen.
  std::string_view pen;
};

// The order matters: ByMakeWithoutUnknown takes the first two rows by position. A new make meant
// for both variants goes before the unknown row, and that count rises with it.
constexpr std::array kByMake = {
    Conditional{"Manmade", kBrushManmade, kPenManmade},
    Conditional{"Natural", kBrushNatural, kPenNatural},
    Conditional{"unknown", kBrushPale, kPenPale},
};

// These rows colour only the outline, so a feature refined by theme keeps the brush it already
// had.
constexpr std::array kByTheme = {
    Conditional{"Roads Tracks And Paths", {}, kPenRoad},
    Conditional{"Land", {}, kPenNatural},
    Conditional{"Rail", {}, kPenRoad},
    Conditional{"Structures", {}, kPenBuilding},
};

// Changes brush and pen only, and leaves style untouched when no row matches. The caller therefore
// sets the fallback clauses before the call.
void ApplyConditionals(StyleClauses& style, std::span<const Conditional> tests,
                       std::string_view value) {
  for (const Conditional& test : tests) {
    if (value != test.value) continue;
    if (!test.brush.empty()) style.brushClause = test.brush;
    style.penClause = test.pen;
  }
}

}  // namespace

// Builds the style in layers: defaults, then the filled clauses of the code's row, then its
// refinement, each overwriting the one before. Code 10021 ends with the buff brush and pen and the
// default symbol and font, whatever make and theme say.
StyleClauses TopoStyle(std::int32_t featureCode, std::string_view make, std::string_view theme) {
  StyleClauses style{kDefaultBrush, kDefaultPen, kDefaultSymbol, kDefaultFont};
  // Finds the first row whose code is not below featureCode, which need not be a match: 10020 has
  // no row and lands on 10021.
  const auto* rule =
      std::lower_bound(kStyleRules.begin(), kStyleRules.end(), featureCode,
                       [](const StyleRule& r, std::int32_t code) { return r.featureCode < code; });
  // The end test comes first because a code above the last row, such as 10218, leaves no row to
  // read. An unlisted code is no error and is drawn with the defaults.
  if (rule == kStyleRules.end() || rule->featureCode != featureCode) return style;

  // Each clause is tested by itself: code 10041 fills only its pen and keeps the default brush.
  if (!rule->brush.empty()) style.brushClause = rule->brush;
  if (!rule->pen.empty()) style.penClause = rule->pen;
  if (!rule->symbol.empty()) style.symbolClause = rule->symbol;
  if (!rule->font.empty()) style.fontClause = rule->font;

  // Runs after the row's clauses are applied, so a brush or pen written in a row refined by make
  // is overwritten here.
  switch (rule->refinement) {
    case Refinement::None:
      break;
    case Refinement::ByMake:
      // The fallback for an empty or unlisted make. Without it the black default pen would stay
      // around the pale fill; with make Natural, code 10044 goes on to take the natural pair
      // instead.
      style.brushClause = kBrushPale;
      style.penClause = kPenPale;
      ApplyConditionals(style, kByMake, make);
      break;
    case Refinement::ByMakeWithoutUnknown:
      style.brushClause = kBrushPale;
      style.penClause = kPenPale;
      // Tests Manmade and Natural only; the make unknown matches neither and keeps the pale pair
      // set above.
      ApplyConditionals(style, std::span(kByMake).first(2), make);
      break;
    case Refinement::ByTheme:
      // The fallback for an unlisted theme is a black outline, which also replaces a pen given in
      // the row. Theme Rail turns it into Pen (1,2,13421772).
      style.penClause = kDefaultPen;
      ApplyConditionals(style, kByTheme, theme);
      break;
  }
  return style;
}

}  // namespace quarvel
