// TopographicPoint: one symbol point per feature, with its height above datum. A point's
// coordinates are not counted as coordinate pairs and do not move the progress display.
#include <array>

#include "engine/element_reader.h"
#include "engine/feature_context.h"
#include "engine/layer_columns.h"
#include "mif/mif_format.h"
#include "topography/topo_common.h"
#include "topography/topography_layers.h"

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

constexpr auto kPointColumns = TopoColumns(
    std::array{FixedColumn("HeightAboveDatum", "float", &F::heightAboveDatum, 1)}, kNoColumns);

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

void WriteTopographicPointHeader(OutputFile& mif, std::string_view charset) {
  WriteLayerHeader(mif, kPointColumns, charset);
}

void TranslateTopographicPoint(FeatureContext& c, const FeatureDescription& feature) {
  c.BeginFeature(feature);

  // A later coordinates element replaces an earlier one.
  std::string& point = c.VertexBuffer;
  point.clear();
  for (;;) {
    const std::string_view line = c.AdvanceLine();
    ApplyElementRules(kPointRules, line, c.FeatureRecord);
    ReadHeight(line, c.FeatureRecord.heightAboveDatum);
    if (c.ReadPointCoordinates(line, point)) continue;
    if (IsMemberEnd(line, feature.memberEnd)) break;
  }

  if (!c.KeepFeature()) return;
  c.EncodeFeatureText();
  c.SelectTopoStyle();
  c.WritePointFeature(TopographyLayer::TopographicPoint, kPointColumns, point, false);
}

}  // namespace quarvel
