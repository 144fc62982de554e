// AddressPoint: one red point per address with the 26 parts of its postal address. Every
// point gets the same symbol; no style rule is consulted.
#include <array>

#include "address_itn/address_itn_layers.h"
#include "engine/character_entities.h"
#include "engine/element_reader.h"
#include "engine/feature_context.h"
#include "engine/layer_columns.h"
#include "mif/charset.h"
#include "mif/mif_format.h"

namespace quarvel {

namespace {

using F = FeatureFields;

// Elements whose opening tag is the same on each line, so the whole tag with its ">" can serve as
// the key. The postcode and the topographic reference are left out because their tags carry
// attributes; TranslateAddressPoint finds those two by prefix and cuts out the value itself. A
// further plain element needs a rule here and a column in kAddressPointColumns.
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

// The header and the rows are both made from this one array, so the declared columns and the
// values written keep the same order and number. That order is independent of kAddressElements:
// matchStatus is the first rule there but the fifth column here.
constexpr std::array kAddressPointColumns = {
    TextColumn("TOID", "char (16)", &F::TOID),
    IntegerColumn("Version", "integer", &F::version),
    RawColumn("VersionDate", "date", &F::versionDate),
    TextColumn("Theme", "char (30)", &F::theme),
    TextColumn("MatchStatus", "char (50)", &F::matchStatus),
    TextColumn("AddressStatus", "char (50)", &F::addressStatus),
    IntegerColumn("multipleOccupancyCount", "smallint", &F::multipleOccupancyCount),
    TextColumn("PositionalQualityAccuracy", "char (20)", &F::positionalQuality),
    TextColumn("PhysicalStatus", "char (50)", &F::physicalStatus),
    TextColumn("StructureType", "char (50)", &F::structureType),
    TextColumn("OSAPR", "char (30)", &F::OSAPR),
    TextColumn("BuildingNumber", "char (50)", &F::buildingNumber),
    TextColumn("Thoroughfare", "char (50)", &F::thoroughfare),
    TextColumn("PostTown", "char (50)", &F::postTown),
    TextColumn("Postcode", "char (10)", &F::postCode),
    TextColumn("DeliveryPointSuffix", "char (5)", &F::deliveryPointSuffix),
    RawColumn("PostalAddressDate", "date", &F::postalAddressDate),
    TextColumn("ReferenceToTopographicArea", "char (30)", &F::referenceToTopographicArea),
    TextColumn("Organisation", "char (100)", &F::organisation),
    TextColumn("Department", "char (100)", &F::department),
    TextColumn("BuildingName", "char (100)", &F::buildingName),
    TextColumn("SubBuildingName", "char (100)", &F::subBuildingName),
    TextColumn("DependentThoroughfare", "char (50)", &F::dependentThoroughfare),
    TextColumn("DependentLocality", "char (50)", &F::dependentLocality),
    TextColumn("DoubleDependentLocality", "char (50)", &F::doubleDependentLocality),
    TextColumn("POBox", "char (20)", &F::POBox),
};

// The text from 1-based position start up to the line's first "</"; empty when that "</"
// stands before start or is missing.
std::string_view ValueFrom(std::string_view line, std::size_t start) {
  const std::size_t close = line.find("</");
  // close counts from 0 but start from 1. With start 29 the value begins at index 28, so a "</" at
  // index 36 yields 8 characters, while one at index 28 means an empty element and yields an empty
  // view.
  if (close == std::string_view::npos || close < start) return {};
  return line.substr(start - 1, close - (start - 1));
}

// The TOID a reference names: the text after "#osgb" up to the quote before "/>".
std::string_view ReferencedToid(std::string_view line) {
  const std::size_t prefix = line.find(kReferencePrefix);
  const std::size_t end = line.find("/>");
  // The end must leave room for the prefix and the closing quote; otherwise the unsigned length
  // below would wrap round to a huge number. With "#osgb" at index 44 and "/>" at index 66, the
  // text starts at 49 and is 66 - 1 - 49 = 16 characters long.
  if (prefix == std::string_view::npos || end == std::string_view::npos ||
      end < prefix + kReferencePrefix.size() + 1) {
    return {};
  }
  const std::size_t start = prefix + kReferencePrefix.size();
  return line.substr(start, end - 1 - start);
}

}  // namespace

void WriteAddressPointHeader(OutputFile& mif, std::string_view charset) {
  WriteLayerHeader(mif, kAddressPointColumns, charset);
}

// Gathers one address from its lines into the context's record and point buffer, then writes it as
// one point with one row. Nothing is written until the member's end line has been read, so the
// elements may come in a different order from the columns.
void TranslateAddressPoint(FeatureContext& c, const FeatureDescription& feature) {
  c.BeginFeature(feature);
  // The buffer belongs to the context and is reused from feature to feature, so it has to be
  // emptied before this point is read.
  std::string& point = c.VertexBuffer;
  point.clear();
  FeatureFields& record = c.FeatureRecord;

  for (;;) {
    const std::string_view line = c.AdvanceLine();
    // Runs before the coordinates are read, while line still views the current text.
    ApplyElementRules(kAddressElements, line, record);
    // May read on into the following lines, so line is not looked at again.
    if (c.ReadPointCoordinates(line, point)) {
      // The coordinates line is finished with here; going on to the tests below would look at a
      // line that may no longer be there.
      c.CountCoordinatePairs(1);
      continue;
    }
    if (line.starts_with(kPostCodeTag)) {
      AssignDecoded(record.postCode, ValueFrom(line, kPostCodeValueStart));
      // These two fields bypass the rule set, so their non-ASCII text is noted here. The flag is
      // combined with |=, as a plain assignment would lose what an earlier element had set.
      record.nonAsciiText |= HasNonAscii(record.postCode);
    } else if (line.starts_with(kReferenceTag)) {
      record.referenceToTopographicArea.assign(ReferencedToid(line));
      record.nonAsciiText |= HasNonAscii(record.referenceToTopographicArea);
    }
    if (IsMemberEnd(line, feature.memberEnd)) break;
  }

  // Decided only after the whole member has been read, so a feature that is dropped still leaves
  // the reader past its last line.
  if (!c.KeepFeature()) return;
  // Comes after the last field is filled and before the row is written, so that the row carries
  // the converted text.
  c.EncodeFeatureText();
  // WritePointFeature is not passed the symbol, so it must stand in the current style before the
  // call.
  c.CurrentStyle.symbolClause = kAddressSymbol;
  c.WritePointFeature(AddressLayer::AddressPoint, kAddressPointColumns, point, true);
}

}  // namespace quarvel
