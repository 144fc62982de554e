// CartographicSymbol: one point per symbol, drawn with the feature code's symbol clause turned
// by the symbol's orientation. OS MasterMap gives orientations in tenths of a degree measured
// from the opposite direction to MapInfo's, hence the half turn taken off.
#include <array>

#include "engine/element_reader.h"
#include "engine/feature_context.h"
#include "engine/layer_columns.h"
#include "mif/mif_format.h"
#include "topography/topo_common.h"
#include "topography/topography_layers.h"

namespace quarvel {

namespace {

constexpr std::string_view kOrientation = "<osgb:orientation>";

constexpr auto kSymbolColumns = TopoColumns(
    kNoColumns, std::array{FixedColumn("Orientation", "float", &FeatureFields::orientation, 1)});

// The rotation in degrees of a symbol whose osgb:orientation holds text.
double SymbolRotation(std::string_view text) {
  return ParseReal(text, kOrientation) / 10.0 - 180.0;
}

}  // namespace

void WriteCartographicSymbolHeader(OutputFile& mif, std::string_view charset) {
  WriteLayerHeader(mif, kSymbolColumns, charset);
}

void TranslateCartographicSymbol(FeatureContext& c, const FeatureDescription& feature) {
  c.BeginFeature(feature);

  std::string& point = c.VertexBuffer;
  point.clear();
  std::string_view value;
  for (;;) {
    const std::string_view line = c.AdvanceLine();
    ApplyElementRules(kTopoCommonElements, line, c.FeatureRecord);
    if (ElementValue(line, kOrientation, value)) {
      c.FeatureRecord.orientation = SymbolRotation(value);
    }
    if (c.ReadPointCoordinates(line, point)) continue;
    if (IsMemberEnd(line, feature.memberEnd)) break;
  }

  if (!c.KeepFeature()) return;
  c.EncodeFeatureText();
  OutputFile& mif = c.Mif(TopographyLayer::CartographicSymbol);
  c.SelectTopoStyle();
  // Every symbol clause ends in its rotation, 0, and the closing parenthesis.
  const std::string_view symbol = c.CurrentStyle.symbolClause;
  std::string& rotated = c.HoleBuffer;
  rotated.assign(symbol.substr(0, symbol.size() - 2));
  AppendFixed(rotated, c.FeatureRecord.orientation, 1);
  rotated.push_back(')');
  WritePointObject(mif, point, rotated, true, c.RingBuffer);
  c.WriteRow(TopographyLayer::CartographicSymbol, kSymbolColumns);
  ++c.ConversionStats.symbolObjects;
}

}  // namespace quarvel
