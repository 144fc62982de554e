// RoadLink: one polyline per link, drawn by its road classification, with a row that also
// carries the name of the road the link belongs to (from the road name index).
#include <array>
#include <string>

#include "address_itn/network_elements.h"
#include "engine/conversion.h"
#include "engine/element_reader.h"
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
const ElementRuleSet kRoadLinkRules{kNetworkCommonElements, kRoadLinkElements};

constexpr std::array<ColumnSpec, 11> kRoadLinkColumns = [] {
  std::array<ColumnSpec, 11> columns{};
  const std::array<ColumnSpec, 4> own = {{
      {"DescriptiveTerm", "char (50)"},
      {"NatureOfRoad", "char (30)"},
      {"RoadName", "char (100)"},
      {"Length", "float"},
  }};
  std::size_t i = 0;
  for (const ColumnSpec& c : kNetworkHeadColumns) columns[i++] = c;
  for (const ColumnSpec& c : own) columns[i++] = c;
  return columns;
}();

}  // namespace

void Conversion::WriteRoadLinkHeader() {
  WriteMifHeader(Mif(Layer::RoadLink), kRoadLinkColumns, MifCharset());
}

void Conversion::WriteRoadLinkRow() {
  const FeatureFields& r = FeatureRecord;
  MidRow row(RowBuffer);
  AppendNetworkHead(row, r)
      .Text(r.descriptiveTerm)
      .Text(r.natureOfRoad)
      .Text(FindRoadName(r.TOID))
      .Raw(r.length)
      .WriteTo(Mid(Layer::RoadLink));
}

void Conversion::TranslateRoadLink(const FeatureDescription& feature) {
  ClearFeatureRecord();
  FeatureRecord.TOID.assign(FeatureToid(CurrentLine(), feature.toidStart));
  // Every coordinates element of the link adds its vertices, in order.
  VertexSink vertices(VertexBuffer);

  for (;;) {
    const std::string_view line = AdvanceLine();
    ApplyElementRules(kRoadLinkRules, line, FeatureRecord);
    if (line.starts_with(kCoordinatesTag)) {
      // May read on into the following lines, so line is not looked at again.
      ReadCoordinates(line.substr(kCoordinatesTag.size()), vertices);
      continue;
    }
    if (IsMemberEnd(line, feature.memberEnd)) break;
  }

  if (!KeepFeature()) return;
  EncodeFeatureText();
  SelectRoadStyle();
  WritePlineObject(Mif(Layer::RoadLink), vertices.count, vertices.text, CurrentStyle.penClause);
  ++ConversionStats.lineObjects;
  WriteRoadLinkRow();
}

}  // namespace quarvel
