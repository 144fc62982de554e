// RoadLink: one polyline per link, drawn by its road classification, with a row that also
// carries the name of the road the link belongs to (from the road name index).
#include <array>
#include <string>

#include "address_itn/address_itn_layers.h"
#include "address_itn/network_elements.h"
#include "address_itn/road_name_index.h"
#include "engine/common_elements.h"
#include "engine/element_reader.h"
#include "engine/feature_context.h"
#include "engine/layer_columns.h"
#include "mif/mif_format.h"

namespace quarvel {

namespace {

using F = FeatureFields;

const ElementRuleSet kRoadLinkElements = {
    ElementRule{"<osgb:descriptiveTerm>", ValueKind::Text, &F::descriptiveTerm},
    ElementRule{"<osgb:natureOfRoad>", ValueKind::Text, &F::natureOfRoad},
    ElementRule{"<osgb:length>", ValueKind::Text, &F::length},
};
// The common rules, then this feature's own, as one set: one lookup per line.
const ElementRuleSet kRoadLinkRules{kCommonElements, kRoadLinkElements};

// The road name is not a field of the link: the row is handed it from the road name index.
constexpr std::array kRoadLinkColumns = JoinColumns(
    kNetworkHeadColumns, std::array{
                             TextColumn("DescriptiveTerm", "char (50)", &F::descriptiveTerm),
                             TextColumn("NatureOfRoad", "char (30)", &F::natureOfRoad),
                             SuppliedColumn("RoadName", "char (100)"),
                             RawColumn("Length", "float", &F::length),
                         });

}  // namespace

void WriteRoadLinkHeader(OutputFile& mif, std::string_view charset) {
  WriteLayerHeader(mif, kRoadLinkColumns, charset);
}

void TranslateRoadLink(FeatureContext& c, const FeatureDescription& feature) {
  c.BeginFeature(feature);
  // Every coordinates element of the link adds its vertices, in order.
  VertexSink vertices(c.VertexBuffer);

  for (;;) {
    const std::string_view line = c.AdvanceLine();
    ApplyElementRules(kRoadLinkRules, line, c.FeatureRecord);
    if (line.starts_with(kCoordinatesTag)) {
      // May read on into the following lines, so line is not looked at again.
      c.ReadCoordinates(line.substr(kCoordinatesTag.size()), vertices);
      continue;
    }
    if (IsMemberEnd(line, feature.memberEnd)) break;
  }

  if (!c.KeepFeature()) return;
  c.EncodeFeatureText();
  c.SelectRoadStyle();
  WritePlineObject(c.Mif(ItnLayer::RoadLink), vertices.count, vertices.text,
                   c.CurrentStyle.penClause);
  ++c.ConversionStats.lineObjects;
  c.WriteRow(ItnLayer::RoadLink, kRoadLinkColumns, FindRoadName(c, c.FeatureRecord.TOID));
}

}  // namespace quarvel
