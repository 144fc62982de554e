// CartographicSymbol: one point per symbol, drawn with the feature code's symbol clause turned
// by the symbol's orientation. OS MasterMap gives orientations in tenths of a degree measured
// from the opposite direction to MapInfo's, hence the half turn taken off.
#include <array>

#include "engine/conversion.h"
#include "engine/element_reader.h"
#include "mif/mif_format.h"

namespace quarvel {

namespace {

using F = FeatureFields;

const std::array kSymbolElements = {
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
};

constexpr std::string_view kOrientation = "<osgb:orientation>";
constexpr std::string_view kCartographicMemberEnd = "</osgb:cartographicMember>";
// Where the identifier starts on "<osgb:CartographicSymbol fid='osgb...'>".
constexpr std::size_t kToidStart = 35;

constexpr std::array<ColumnSpec, 13> kSymbolColumns = {{{"TOID", "char (16)"},
                                                        {"Version", "integer"},
                                                        {"VersionDate", "date"},
                                                        {"Theme", "char (100)"},
                                                        {"FeatureCode", "smallint"},
                                                        {"LastChangeDate", "date"},
                                                        {"LastReasonForChange", "char (20)"},
                                                        {"DescriptiveGroup", "char (50)"},
                                                        {"DescriptiveTerm", "char (50)"},
                                                        {"Make", "char (12)"},
                                                        {"PhysicalLevel", "smallint"},
                                                        {"PhysicalPresence", "char (60)"},
                                                        {"Orientation", "float"}}};

// The rotation in degrees of a symbol whose osgb:orientation holds text.
double SymbolRotation(std::string_view text) {
  return ParseReal(text, kOrientation) / 10.0 - 180.0;
}

}  // namespace

void Conversion::WriteCartographicSymbolHeader() {
  WriteMifHeader(File(OutputSlot::CsMif), kSymbolColumns);
}

void Conversion::WriteCartographicSymbolRow() {
  const FeatureFields& r = FeatureRecord;
  MidRow(RowBuffer)
      .Text(r.TOID)
      .Integer(r.version)
      .Raw(r.versionDate)
      .Text(r.theme)
      .Integer(r.featureCode)
      .Raw(r.changeDate)
      .Text(r.reasonForChange)
      .Text(r.descriptiveGroup)
      .Text(r.descriptiveTerm)
      .Text(r.make)
      .Integer(r.physicalLevel)
      .Text(r.physicalPresence)
      .Fixed(r.orientation, 1)
      .WriteTo(File(OutputSlot::CsMid));
}

void Conversion::TranslateCartographicSymbol() {
  ClearFeatureRecord();
  FeatureRecord.TOID.assign(FeatureToid(CurrentLine(), kToidStart));

  std::string& point = VertexBuffer;
  point.clear();
  std::string_view value;
  for (;;) {
    const std::string_view line = AdvanceLine();
    ApplyElementRules(kSymbolElements, line, FeatureRecord);
    if (ElementValue(line, kOrientation, value)) FeatureRecord.orientation = SymbolRotation(value);
    if (ReadPointCoordinates(line, point)) continue;
    if (IsMemberEnd(line, kCartographicMemberEnd)) break;
  }

  OutputFile& mif = File(OutputSlot::CsMif);
  std::string& text = RingBuffer;
  text.assign("Point ").append(point);
  mif.WriteLine(text);
  SelectTopoStyle();
  // Every symbol clause ends in its rotation, 0, and the closing parenthesis.
  const std::string_view symbol = CurrentStyle.symbolClause;
  text.assign(symbol.substr(0, symbol.size() - 2));
  AppendFixed(text, FeatureRecord.orientation, 1);
  text.push_back(')');
  mif.WriteLine(text);
  mif.WriteLine("");
  WriteCartographicSymbolRow();
  ++ConversionStats.symbolObjects;
}

}  // namespace quarvel
