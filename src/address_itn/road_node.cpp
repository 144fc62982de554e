// RoadNode: one black point per node of the road network, all with the same symbol. Read
// like a road link, with fewer elements and a single coordinate pair.
#include <array>

#include "engine/conversion.h"
#include "engine/element_reader.h"
#include "mif/mif_format.h"

namespace quarvel {

namespace {

using F = FeatureFields;

// "<osgb:RoadNode fid='osgb" puts the identifier's first digit at position 25.
constexpr std::size_t kNetworkToidStart = 25;

const std::array kRoadNodeElements = {
    ElementRule{"<osgb:version>", ValueKind::Integer, &F::version},
    ElementRule{"<osgb:versionDate>", ValueKind::Date, &F::versionDate},
    ElementRule{"<osgb:theme>", ValueKind::Text, &F::theme},
    ElementRule{"<osgb:changeDate>", ValueKind::Date, &F::changeDate},
    ElementRule{"<osgb:reasonForChange>", ValueKind::Text, &F::reasonForChange},
    ElementRule{"<osgb:descriptiveGroup>", ValueKind::Text, &F::descriptiveGroup},
};

constexpr std::string_view kNetworkMemberEnd = "</osgb:networkMember>";
constexpr std::string_view kRoadNodeSymbol = "Symbol (34,0,6)";

constexpr std::array<ColumnSpec, 7> kRoadNodeColumns = {{
    {"TOID", "char (16)"},
    {"Version", "integer"},
    {"VersionDate", "date"},
    {"Theme", "char (30)"},
    {"LastChangeDate", "date"},
    {"LastReasonForChange", "char (20)"},
    {"DescriptiveGroup", "char (20)"},
}};

}  // namespace

void Conversion::WriteRoadNodeHeader() {
  WriteMifHeader(File(OutputSlot::ItnRnMif), kRoadNodeColumns);
}

void Conversion::WriteRoadNodeRow() {
  const FeatureFields& r = FeatureRecord;
  MidRow(RowBuffer)
      .Text(r.TOID)
      .Integer(r.version)
      .Raw(r.versionDate)
      .Text(r.theme)
      .Raw(r.changeDate)
      .Text(r.reasonForChange)
      .Text(r.descriptiveGroup)
      .WriteTo(File(OutputSlot::ItnRnMid));
}

void Conversion::TranslateRoadNode() {
  ClearFeatureRecord();
  std::string& point = VertexBuffer;
  point.clear();
  FeatureRecord.TOID.assign(FeatureToid(CurrentLine(), kNetworkToidStart));

  for (;;) {
    const std::string_view line = AdvanceLine();
    ApplyElementRules(kRoadNodeElements, line, FeatureRecord);
    // May read on into the following lines, so line is not looked at again.
    if (ReadPointCoordinates(line, point)) {
      CountCoordinatePair();
      continue;
    }
    if (IsMemberEnd(line, kNetworkMemberEnd)) break;
  }

  CurrentStyle.symbolClause = kRoadNodeSymbol;
  OutputFile& mif = File(OutputSlot::ItnRnMif);
  RowBuffer.assign("Point ").append(point);
  mif.WriteLine(RowBuffer);
  mif.WriteLine(CurrentStyle.symbolClause);
  WriteRoadNodeRow();
  ++ConversionStats.pointObjects;
}

}  // namespace quarvel
