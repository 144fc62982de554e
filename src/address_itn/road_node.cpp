// RoadNode: one black point per node of the road network, all with the same symbol. Read
// like a road link, with fewer elements and a single coordinate pair.
#include <array>

#include "address_itn/address_itn_layers.h"
#include "address_itn/network_elements.h"
#include "engine/common_elements.h"
#include "engine/element_reader.h"
#include "engine/feature_context.h"
#include "engine/layer_columns.h"
#include "mif/mif_format.h"

namespace quarvel {

namespace {

constexpr std::string_view kRoadNodeSymbol = "Symbol (34,0,6)";

}  // namespace

void WriteRoadNodeHeader(OutputFile& mif, std::string_view charset) {
  WriteLayerHeader(mif, kNetworkHeadColumns, charset);
}

void TranslateRoadNode(FeatureContext& c, const FeatureDescription& feature) {
  c.BeginFeature(feature);
  std::string& point = c.VertexBuffer;
  point.clear();

  for (;;) {
    const std::string_view line = c.AdvanceLine();
    ApplyElementRules(kCommonElements, line, c.FeatureRecord);
    // May read on into the following lines, so line is not looked at again.
    if (c.ReadPointCoordinates(line, point)) {
      c.CountCoordinatePairs(1);
      continue;
    }
    if (IsMemberEnd(line, feature.memberEnd)) break;
  }

  if (!c.KeepFeature()) return;
  c.EncodeFeatureText();
  c.CurrentStyle.symbolClause = kRoadNodeSymbol;
  c.WritePointFeature(ItnLayer::RoadNode, kNetworkHeadColumns, point, false);
}

}  // namespace quarvel
