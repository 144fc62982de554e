// TopographicPoint: one symbol point per feature, with its height above datum. A point's
// coordinates are not counted as coordinate pairs and do not move the progress display.
#include <array>

#include "engine/conversion.h"
#include "engine/element_reader.h"
#include "mif/mif_format.h"
#include "topography/topo_common.h"

namespace quarvel {

namespace {

using F = FeatureFields;

const ElementRuleSet kPointElements = {
    ElementRule{"<osgb:physicalPresence>", ValueKind::Text, &F::physicalPresence},
};
// The common rules, then this feature's own, as one set: one lookup per line.
const ElementRuleSet kPointRules{kTopoCommonElements, kPointElements};

// Real files nest the height: a wrapper osgb:heightAboveDatum, inside it the element of the
// same name with the value, then its accuracy. Both spellings are read by the same rule.
constexpr std::array<std::string_view, 2> kHeightTags = {"<heightAboveDatum>",
                                                         "<osgb:heightAboveDatum>"};

constexpr auto kPointColumns =
    TopoColumns(std::array{ColumnSpec{"HeightAboveDatum", "float"}}, kNoColumns);

// A line that only opens the height element (its value follows on a later line) is passed
// over; otherwise its value is the point's height.
void ReadHeight(std::string_view line, double& height) {
  std::string_view value;
  for (std::string_view tag : kHeightTags) {
    if (!ElementValue(line, tag, value)) continue;
    if (TrimRight(line.substr(tag.size())).empty()) return;
    height = ParseReal(value, tag);
    return;
  }
}

}  // namespace

void Conversion::WriteTopographicPointHeader() {
  WriteMifHeader(Mif(Layer::TopographicPoint), kPointColumns, MifCharset());
}

void Conversion::WriteTopographicPointRow() {
  const FeatureFields& r = FeatureRecord;
  MidRow row(RowBuffer);
  AppendTopoHead(row, r).Fixed(r.heightAboveDatum, 1);
  AppendTopoTail(row, r).WriteTo(Mid(Layer::TopographicPoint));
}

void Conversion::TranslateTopographicPoint(const FeatureDescription& feature) {
  ClearFeatureRecord();
  FeatureRecord.TOID.assign(FeatureToid(CurrentLine(), feature.toidStart));

  // A later coordinates element replaces an earlier one.
  std::string& point = VertexBuffer;
  point.clear();
  for (;;) {
    const std::string_view line = AdvanceLine();
    ApplyElementRules(kPointRules, line, FeatureRecord);
    ReadHeight(line, FeatureRecord.heightAboveDatum);
    if (ReadPointCoordinates(line, point)) continue;
    if (IsMemberEnd(line, feature.memberEnd)) break;
  }

  if (!KeepFeature()) return;
  EncodeFeatureText();
  SelectTopoStyle();
  OutputFile& mif = Mif(Layer::TopographicPoint);
  WritePointObject(mif, point, CurrentStyle.symbolClause, false, RingBuffer);
  WriteTopographicPointRow();
  ++ConversionStats.pointObjects;
}

}  // namespace quarvel
