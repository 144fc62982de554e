// TopographicPoint: one symbol point per feature, with its height above datum. A point's
// coordinates are not counted as coordinate pairs and do not move the progress display.
#include <array>

#include "engine/conversion.h"
#include "engine/element_reader.h"
#include "mif/mif_format.h"

namespace quarvel {

namespace {

using F = FeatureFields;

const std::array kPointElements = {
    ElementRule{"<osgb:featureCode>", ValueKind::Integer, &F::featureCode},
    ElementRule{"<osgb:version>", ValueKind::Integer, &F::version},
    ElementRule{"<osgb:versionDate>", ValueKind::Date, &F::versionDate},
    ElementRule{"<osgb:theme>", ValueKind::Text, &F::theme},
    ElementRule{"<osgb:changeDate>", ValueKind::Date, &F::changeDate},
    ElementRule{"<osgb:reasonForChange>", ValueKind::Text, &F::reasonForChange},
    ElementRule{"<osgb:descriptiveGroup>", ValueKind::Text, &F::descriptiveGroup},
    ElementRule{"<osgb:descriptiveTerm>", ValueKind::Text, &F::descriptiveTerm},
    ElementRule{"<osgb:make>", ValueKind::Text, &F::make},
    ElementRule{"<osgb:physicalLevel>", ValueKind::Integer, &F::physicalLevel},
    ElementRule{"<osgb:physicalPresence>", ValueKind::Text, &F::physicalPresence},
};

// The height element is compared without a namespace prefix; the prefixed tag matches nothing.
constexpr std::string_view kHeightTag = "<heightAboveDatum>";
// "<osgb:TopographicPoint" is 22 characters; a blank, fid=, the quote and "osgb" lead to 33.
constexpr std::size_t kPointToidStart = 33;
constexpr std::string_view kTopographicMemberEnd = "</osgb:topographicMember>";

constexpr std::array<ColumnSpec, 13> kPointColumns = {{{"TOID", "char (16)"},
                                                       {"Version", "integer"},
                                                       {"VersionDate", "date"},
                                                       {"Theme", "char (100)"},
                                                       {"FeatureCode", "smallint"},
                                                       {"HeightAboveDatum", "float"},
                                                       {"LastChangeDate", "date"},
                                                       {"LastReasonForChange", "char (20)"},
                                                       {"DescriptiveGroup", "char (50)"},
                                                       {"DescriptiveTerm", "char (50)"},
                                                       {"Make", "char (12)"},
                                                       {"PhysicalLevel", "smallint"},
                                                       {"PhysicalPresence", "char (60)"}}};

// A line that only opens the height element (its value follows on a later line) is passed
// over; otherwise its value is the point's height.
void ReadHeight(std::string_view line, double& height) {
  std::string_view value;
  if (!ElementValue(line, kHeightTag, value)) return;
  if (TrimRight(line.substr(kHeightTag.size())).empty()) return;
  height = ParseReal(value, kHeightTag);
}

}  // namespace

void Conversion::WriteTopographicPointHeader() {
  WriteMifHeader(File(OutputSlot::TpMif), kPointColumns);
}

void Conversion::WriteTopographicPointRow() {
  const FeatureFields& r = FeatureRecord;
  MidRow(RowBuffer)
      .Text(r.TOID)
      .Integer(r.version)
      .Raw(r.versionDate)
      .Text(r.theme)
      .Integer(r.featureCode)
      .Fixed(r.heightAboveDatum, 1)
      .Raw(r.changeDate)
      .Text(r.reasonForChange)
      .Text(r.descriptiveGroup)
      .Text(r.descriptiveTerm)
      .Text(r.make)
      .Integer(r.physicalLevel)
      .Text(r.physicalPresence)
      .WriteTo(File(OutputSlot::TpMid));
}

void Conversion::TranslateTopographicPoint() {
  ClearFeatureRecord();
  FeatureRecord.TOID.assign(FeatureToid(CurrentLine(), kPointToidStart));

  // A later coordinates element replaces an earlier one.
  std::string& point = VertexBuffer;
  point.clear();
  for (;;) {
    const std::string_view line = AdvanceLine();
    ApplyElementRules(kPointElements, line, FeatureRecord);
    ReadHeight(line, FeatureRecord.heightAboveDatum);
    if (ReadPointCoordinates(line, point)) continue;
    if (IsMemberEnd(line, kTopographicMemberEnd)) break;
  }

  SelectTopoStyle();
  OutputFile& mif = File(OutputSlot::TpMif);
  RingBuffer.assign("Point ").append(point);
  mif.WriteLine(RingBuffer);
  mif.WriteLine(CurrentStyle.symbolClause);
  WriteTopographicPointRow();
  ++ConversionStats.pointObjects;
}

}  // namespace quarvel
