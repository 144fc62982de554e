/*
 * Pins the MapInfo style clauses chosen for Topography objects, first as a pure lookup and then
 * through a conversion that keeps its style between objects. The first test runs a table of
 * feature code, make and theme through TopoStyle and compares the four clauses it returns. The
 * second calls SelectTopoStyle twice on one Conversion, which reads FeatureRecord and leaves its
 * choice in CurrentStyle. Both measure against the same default clauses.
 */
#include <gtest/gtest.h>

#include "engine/conversion.h"
#include "mif/styles.h"
#include "support/test_host.h"

namespace quarvel {
namespace {

// A clause that a feature code doesn't set keeps its default: 10021 replaces brush and pen, but
// its symbol and font stay as below.
constexpr const char* kBrushDefault = "Brush (2,16777164,16777164)";
constexpr const char* kPenDefault = "Pen (1,2,0)";
constexpr const char* kSymbolDefault = "Symbol (34,0,4,\"MapInfo Symbols\",0,0)";
constexpr const char* kFontDefault = "Font (\"Arial\",0,0,0)";

// Rows are filled by position and six of the fields share one type, so swapping two of them still
// compiles. An empty make or theme means the feature has none.
struct StyleCase {
  int featureCode;
  const char* make;
  const char* theme;
  const char* brush;
  const char* pen;
  // Compared exactly, leading spaces and letter case included: 10100 differs from the default
  // symbol just by its two leading spaces.
  const char* symbol;
  const char* font;
};

TEST(TopoStyleTest, ChoosesClausesByFeatureCodeMakeAndTheme) {
  // The brush alone can't prove a match: 10217 expects the same brush text as the default, and its
  // pen, ending in 16777164 instead of 0, tells the two apart.
  const StyleCase cases[] = {
      {0, "", "", kBrushDefault, kPenDefault, kSymbolDefault, kFontDefault},
      {10019, "", "", kBrushDefault, kPenDefault, kSymbolDefault, kFontDefault},
      {10016, "", "", kBrushDefault, kPenDefault, kSymbolDefault, kFontDefault},
      {10218, "", "", kBrushDefault, kPenDefault, kSymbolDefault, kFontDefault},
      {10021, "", "", "Brush (2,16764057,16764057)", "Pen (1,2,16764057)", kSymbolDefault,
       kFontDefault},
      {10062, "", "", "Brush (44,255,13693183)", "Pen (1,2,13693183)", kSymbolDefault,
       kFontDefault},
      {10096, "", "", "Brush (16,32768)", "Pen (1,3,32768)", kSymbolDefault, kFontDefault},
      {10217, "", "", "Brush (2,16777164,16777164)", "Pen (1,2,16777164)", kSymbolDefault,
       kFontDefault},
      {10017, "", "", kBrushDefault, "Pen (1,2,16711680)", kSymbolDefault, kFontDefault},
      {10136, "", "", kBrushDefault, "Pen (1,11,16711935)", kSymbolDefault, kFontDefault},
      {10212, "", "", kBrushDefault, "Pen (1,6,39423)", kSymbolDefault, kFontDefault},
      {10048, "", "", kBrushDefault, kPenDefault,
       "  SYMBOL (108,32768,10,\"MapInfo Cartographic\",0,0)", kFontDefault},
      {10100, "", "", kBrushDefault, kPenDefault, "  Symbol (34,0,4,\"MapInfo Symbols\",0,0)",
       kFontDefault},
      {10082, "", "", kBrushDefault, kPenDefault, "Symbol (73,255,10,\"MapInfo Cartographic\",0,0)",
       kFontDefault},
      {10197, "", "", kBrushDefault, kPenDefault, "  Symbol (50,0,5,\"MapInfo Symbols\",0,0)",
       kFontDefault},
      {10133, "", "", kBrushDefault, kPenDefault, kSymbolDefault, "Font (\"Arial\",0,2,16711935)"},
      {10207, "", "", kBrushDefault, kPenDefault, kSymbolDefault, "Font (\"Arial\",0,0,255)"},
      // Refined by make.
      {10044, "Natural", "", "Brush (2,13434828,13434828)", "Pen (1,2,13434828)", kSymbolDefault,
       kFontDefault},
      {10044, "Manmade", "", "Brush (2,16772272,16772272)", "Pen (1,2,16772272)", kSymbolDefault,
       kFontDefault},
      {10056, "Unknown", "", "Brush (2,16777164,16777164)", "Pen (1,2,16777164)", kSymbolDefault,
       kFontDefault},
      {10056, "", "", "Brush (2,16777164,16777164)", "Pen (1,2,16777164)", kSymbolDefault,
       kFontDefault},
      {10093, "Manmade", "", "Brush (2,16772272,16772272)", "Pen (1,2,16772272)", kSymbolDefault,
       kFontDefault},
      {10093, "unknown", "", "Brush (2,16777164,16777164)", "Pen (1,2,16777164)", kSymbolDefault,
       kFontDefault},
      // Refined by theme.
      {10113, "", "Land", kBrushDefault, "Pen (1,2,13434828)", kSymbolDefault, kFontDefault},
      {10115, "", "Rail", kBrushDefault, "Pen (1,2,13421772)", kSymbolDefault, kFontDefault},
      {10115, "", "Structures", kBrushDefault, "Pen (1,2,13408614)", kSymbolDefault, kFontDefault},
      {10113, "", "Roads Tracks And Paths", kBrushDefault, "Pen (1,2,13421772)", kSymbolDefault,
       kFontDefault},
      {10113, "", "Water", kBrushDefault, kPenDefault, kSymbolDefault, kFontDefault},
      {10113, "Natural", "land", kBrushDefault, kPenDefault, kSymbolDefault, kFontDefault},
  };
  for (const StyleCase& c : cases) {
    const StyleClauses style = TopoStyle(c.featureCode, c.make, c.theme);
    // Make and theme are printed too because codes repeat: 10044 gives 13434828 for Natural but
    // 16772272 for Manmade.
    EXPECT_EQ(style.brushClause, c.brush) << c.featureCode << " " << c.make << c.theme;
    EXPECT_EQ(style.penClause, c.pen) << c.featureCode << " " << c.make << c.theme;
    EXPECT_EQ(style.symbolClause, c.symbol) << c.featureCode;
    EXPECT_EQ(style.fontClause, c.font) << c.featureCode;
  }
}

// The order matters: 10048 sets a symbol of its own, then 10021 sets none, so a symbol left over
// from the first would show.
TEST(TopoStyleTest, NothingCarriesOverFromTheObjectBefore) {
  test::RecordingHost host;
  Conversion conversion(host);
  conversion.FeatureRecord.featureCode = 10048;
  conversion.SelectTopoStyle();
  conversion.FeatureRecord.featureCode = 10021;
  conversion.SelectTopoStyle();
  // Brush and pen would prove nothing here, since 10021 sets both itself.
  EXPECT_EQ(conversion.CurrentStyle.symbolClause, kSymbolDefault);
}

}  // namespace
}  // namespace quarvel
