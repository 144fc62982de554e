// CartographicSymbol: one point per symbol, drawn with the feature code's symbol clause turned
// by the symbol's orientation. OS MasterMap gives orientations in tenths of a degree measured
// from the opposite direction to MapInfo's, hence the half turn taken off.
#include <array>

#include "engine/conversion.h"
#include "engine/element_reader.h"
#include "mif/mif_format.h"
#include "topography/topo_common.h"

namespace quarvel {

namespace {

constexpr std::string_view kOrientation = "<osgb:orientation>";

constexpr auto kSymbolColumns =
    TopoColumns(kNoColumns, std::array{ColumnSpec{"Orientation", "float"}});

// The rotation in degrees of a symbol whose osgb:orientation holds text.
double SymbolRotation(std::string_view text) {
  return ParseReal(text, kOrientation) / 10.0 - 180.0;
}

}  // namespace

void Conversion::WriteCartographicSymbolHeader() {
  WriteMifHeader(Mif(Layer::CartographicSymbol), kSymbolColumns, MifCharset());
}

void Conversion::WriteCartographicSymbolRow() {
  const FeatureFields& r = FeatureRecord;
  MidRow row(RowBuffer);
  AppendTopoHead(row, r);
  AppendTopoTail(row, r).Fixed(r.orientation, 1).WriteTo(Mid(Layer::CartographicSymbol));
}

void Conversion::TranslateCartographicSymbol(const FeatureDescription& feature) {
  ClearFeatureRecord();
  FeatureRecord.TOID.assign(FeatureToid(CurrentLine(), feature.toidStart));

  std::string& point = VertexBuffer;
  point.clear();
  std::string_view value;
  for (;;) {
    const std::string_view line = AdvanceLine();
    ApplyElementRules(kTopoCommonElements, line, FeatureRecord);
    if (ElementValue(line, kOrientation, value)) FeatureRecord.orientation = SymbolRotation(value);
    if (ReadPointCoordinates(line, point)) continue;
    if (IsMemberEnd(line, feature.memberEnd)) break;
  }

  if (!KeepFeature()) return;
  EncodeFeatureText();
  OutputFile& mif = Mif(Layer::CartographicSymbol);
  SelectTopoStyle();
  // Every symbol clause ends in its rotation, 0, and the closing parenthesis.
  const std::string_view symbol = CurrentStyle.symbolClause;
  std::string& rotated = HoleBuffer;
  rotated.assign(symbol.substr(0, symbol.size() - 2));
  AppendFixed(rotated, FeatureRecord.orientation, 1);
  rotated.push_back(')');
  WritePointObject(mif, point, rotated, true, RingBuffer);
  WriteCartographicSymbolRow();
  ++ConversionStats.symbolObjects;
}

}  // namespace quarvel
