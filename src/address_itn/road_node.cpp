// RoadNode: one black point per node of the road network, all with the same symbol. Read
// like a road link, with fewer elements and a single coordinate pair.
#include <array>

#include "address_itn/network_elements.h"
#include "engine/conversion.h"
#include "engine/element_reader.h"
#include "mif/mif_format.h"

namespace quarvel {

namespace {

constexpr std::string_view kRoadNodeSymbol = "Symbol (34,0,6)";

}  // namespace

void Conversion::WriteRoadNodeHeader() {
  WriteMifHeader(Mif(Layer::RoadNode), kNetworkHeadColumns, MifCharset());
}

void Conversion::WriteRoadNodeRow() {
  MidRow row(RowBuffer);
  AppendNetworkHead(row, FeatureRecord).WriteTo(Mid(Layer::RoadNode));
}

void Conversion::TranslateRoadNode(const FeatureDescription& feature) {
  ClearFeatureRecord();
  std::string& point = VertexBuffer;
  point.clear();
  FeatureRecord.TOID.assign(FeatureToid(CurrentLine(), feature.toidStart));

  for (;;) {
    const std::string_view line = AdvanceLine();
    ApplyElementRules(kNetworkCommonElements, line, FeatureRecord);
    // May read on into the following lines, so line is not looked at again.
    if (ReadPointCoordinates(line, point)) {
      CountCoordinatePairs(1);
      continue;
    }
    if (IsMemberEnd(line, feature.memberEnd)) break;
  }

  if (!KeepFeature()) return;
  EncodeFeatureText();
  CurrentStyle.symbolClause = kRoadNodeSymbol;
  OutputFile& mif = Mif(Layer::RoadNode);
  WritePointObject(mif, point, CurrentStyle.symbolClause, false, RowBuffer);
  WriteRoadNodeRow();
  ++ConversionStats.pointObjects;
}

}  // namespace quarvel
