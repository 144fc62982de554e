// AddressPoint: one red point per address with the 26 parts of its postal address. Every
// point gets the same symbol; no style rule is consulted.
#include <array>

#include "engine/character_entities.h"
#include "engine/conversion.h"
#include "engine/element_reader.h"
#include "mif/charset.h"
#include "mif/mif_format.h"

namespace quarvel {

namespace {

using F = FeatureFields;

const ElementRuleSet kAddressElements = {
    ElementRule{"<osgb:matchStatus>", ValueKind::Text, &F::matchStatus},
    ElementRule{kVersionTag, ValueKind::Integer, &F::version},
    ElementRule{"<osgb:versionDate>", ValueKind::Date, &F::versionDate},
    ElementRule{"<osgb:theme>", ValueKind::Text, &F::theme},
    ElementRule{"<osgb:addressStatus>", ValueKind::Text, &F::addressStatus},
    ElementRule{"<osgb:positionalQuality>", ValueKind::Text, &F::positionalQuality},
    ElementRule{"<osgb:multipleOccupancyCount>", ValueKind::Integer, &F::multipleOccupancyCount},
    ElementRule{"<osgb:physicalStatus>", ValueKind::Text, &F::physicalStatus},
    ElementRule{"<osgb:structureType>", ValueKind::Text, &F::structureType},
    ElementRule{"<osgb:OSAPR>", ValueKind::Text, &F::OSAPR},
    ElementRule{"<osgb:buildingNumber>", ValueKind::Text, &F::buildingNumber},
    ElementRule{"<osgb:thoroughfare>", ValueKind::Text, &F::thoroughfare},
    ElementRule{"<osgb:postTown>", ValueKind::Text, &F::postTown},
    ElementRule{"<osgb:deliveryPointSuffix>", ValueKind::Text, &F::deliveryPointSuffix},
    ElementRule{"<osgb:postalAddressDate>", ValueKind::Date, &F::postalAddressDate},
    ElementRule{"<osgb:organisation>", ValueKind::Text, &F::organisation},
    ElementRule{"<osgb:department>", ValueKind::Text, &F::department},
    ElementRule{"<osgb:subBuildingName>", ValueKind::Text, &F::subBuildingName},
    ElementRule{"<osgb:buildingName>", ValueKind::Text, &F::buildingName},
    ElementRule{"<osgb:dependentThoroughfare>", ValueKind::Text, &F::dependentThoroughfare},
    ElementRule{"<osgb:doubleDependentLocality>", ValueKind::Text, &F::doubleDependentLocality},
    ElementRule{"<osgb:dependentLocality>", ValueKind::Text, &F::dependentLocality},
    ElementRule{"<osgb:POBox>", ValueKind::Text, &F::POBox},
};

// The postcode's opening tag carries an attribute of fixed length: the value starts at
// position 29 whatever the attribute says.
constexpr std::string_view kPostCodeTag = "<osgb:postCode";
constexpr std::size_t kPostCodeValueStart = 29;
constexpr std::string_view kReferenceTag = "<osgb:referenceToTopographicArea";
constexpr std::string_view kReferencePrefix = "#osgb";
constexpr std::string_view kAddressSymbol = "Symbol (35,16711680,6,\"MapInfo Symbols\",0,0)";

constexpr std::array<ColumnSpec, 26> kAddressPointColumns = {{
    {"TOID", "char (16)"},
    {"Version", "integer"},
    {"VersionDate", "date"},
    {"Theme", "char (30)"},
    {"MatchStatus", "char (50)"},
    {"AddressStatus", "char (50)"},
    {"multipleOccupancyCount", "smallint"},
    {"PositionalQualityAccuracy", "char (20)"},
    {"PhysicalStatus", "char (50)"},
    {"StructureType", "char (50)"},
    {"OSAPR", "char (30)"},
    {"BuildingNumber", "char (50)"},
    {"Thoroughfare", "char (50)"},
    {"PostTown", "char (50)"},
    {"Postcode", "char (10)"},
    {"DeliveryPointSuffix", "char (5)"},
    {"PostalAddressDate", "date"},
    {"ReferenceToTopographicArea", "char (30)"},
    {"Organisation", "char (100)"},
    {"Department", "char (100)"},
    {"BuildingName", "char (100)"},
    {"SubBuildingName", "char (100)"},
    {"DependentThoroughfare", "char (50)"},
    {"DependentLocality", "char (50)"},
    {"DoubleDependentLocality", "char (50)"},
    {"POBox", "char (20)"},
}};

// The text from 1-based position start up to the line's first "</"; empty when that "</"
// stands before start or is missing.
std::string_view ValueFrom(std::string_view line, std::size_t start) {
  const std::size_t close = line.find("</");
  if (close == std::string_view::npos || close < start) return {};
  return line.substr(start - 1, close - (start - 1));
}

// The TOID a reference names: the text after "#osgb" up to the quote before "/>".
std::string_view ReferencedToid(std::string_view line) {
  const std::size_t prefix = line.find(kReferencePrefix);
  const std::size_t end = line.find("/>");
  if (prefix == std::string_view::npos || end == std::string_view::npos ||
      end < prefix + kReferencePrefix.size() + 1) {
    return {};
  }
  const std::size_t start = prefix + kReferencePrefix.size();
  return line.substr(start, end - 1 - start);
}

}  // namespace

void Conversion::WriteAddressPointHeader() {
  WriteMifHeader(Mif(Layer::AddressPoint), kAddressPointColumns, MifCharset());
}

void Conversion::WriteAddressPointRow() {
  const FeatureFields& r = FeatureRecord;
  MidRow(RowBuffer)
      .Text(r.TOID)
      .Integer(r.version)
      .Raw(r.versionDate)
      .Text(r.theme)
      .Text(r.matchStatus)
      .Text(r.addressStatus)
      .Integer(r.multipleOccupancyCount)
      .Text(r.positionalQuality)
      .Text(r.physicalStatus)
      .Text(r.structureType)
      .Text(r.OSAPR)
      .Text(r.buildingNumber)
      .Text(r.thoroughfare)
      .Text(r.postTown)
      .Text(r.postCode)
      .Text(r.deliveryPointSuffix)
      .Raw(r.postalAddressDate)
      .Text(r.referenceToTopographicArea)
      .Text(r.organisation)
      .Text(r.department)
      .Text(r.buildingName)
      .Text(r.subBuildingName)
      .Text(r.dependentThoroughfare)
      .Text(r.dependentLocality)
      .Text(r.doubleDependentLocality)
      .Text(r.POBox)
      .WriteTo(Mid(Layer::AddressPoint));
}

void Conversion::TranslateAddressPoint(const FeatureDescription& feature) {
  ClearFeatureRecord();
  std::string& point = VertexBuffer;
  point.clear();
  FeatureRecord.TOID.assign(FeatureToid(CurrentLine(), feature.toidStart));

  for (;;) {
    const std::string_view line = AdvanceLine();
    ApplyElementRules(kAddressElements, line, FeatureRecord);
    // May read on into the following lines, so line is not looked at again.
    if (ReadPointCoordinates(line, point)) {
      CountCoordinatePairs(1);
      continue;
    }
    if (line.starts_with(kPostCodeTag)) {
      AssignDecoded(FeatureRecord.postCode, ValueFrom(line, kPostCodeValueStart));
      FeatureRecord.nonAsciiText |= HasNonAscii(FeatureRecord.postCode);
    } else if (line.starts_with(kReferenceTag)) {
      FeatureRecord.referenceToTopographicArea.assign(ReferencedToid(line));
      FeatureRecord.nonAsciiText |= HasNonAscii(FeatureRecord.referenceToTopographicArea);
    }
    if (IsMemberEnd(line, feature.memberEnd)) break;
  }

  if (!KeepFeature()) return;
  EncodeFeatureText();
  CurrentStyle.symbolClause = kAddressSymbol;
  OutputFile& mif = Mif(Layer::AddressPoint);
  WritePointObject(mif, point, CurrentStyle.symbolClause, true, RowBuffer);
  WriteAddressPointRow();
  ++ConversionStats.pointObjects;
}

}  // namespace quarvel
