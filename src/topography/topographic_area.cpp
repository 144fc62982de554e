// TopographicArea: one region (outer ring and holes) per area, to the landform layer when
// its descriptive group is "Landform", to the area layer otherwise. Outer rings of more than
// 1000 vertices pass through the spill file in batches, so memory stays bounded.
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

const ElementRuleSet kAreaElements = {
    ElementRule{"<osgb:calculatedAreaValue>", ValueKind::Real, &F::calculatedAreaValue},
    ElementRule{"<osgb:physicalPresence>", ValueKind::Text, &F::physicalPresence},
};
// The common rules, then this feature's own, as one set: one lookup per line.
const ElementRuleSet kAreaRules{kTopoCommonElements, kAreaElements};

constexpr std::string_view kOuterBoundary = "<gml:outerBoundaryIs>";
constexpr std::string_view kInnerBoundary = "<gml:innerBoundaryIs>";

constexpr auto AreaColumns(std::string_view areaColumn) {
  return TopoColumns(
      std::array{FixedColumn(areaColumn, "decimal (16,6)", &F::calculatedAreaValue, 6)},
      kNoColumns);
}

constexpr auto kTopographicAreaColumns = AreaColumns("CalculatedAreaValue");
constexpr auto kLandformAreaColumns = AreaColumns("CalculatedLandFormValue");

// The region of an area: its outer ring (from memory or the spill file), the holes held in
// HoleBuffer, the brush and the pen.
void WriteAreaRegion(FeatureContext& c, OutputFile& mif, VertexSink& outer,
                     std::int64_t holeCount) {
  const StyleClauses& style = c.CurrentStyle;
  if (!outer.spilled) {
    WriteRegionObject(mif, outer.count, outer.text, holeCount, c.HoleBuffer, style.brushClause,
                      style.penClause);
    return;
  }
  OutputFile& spill = c.File(OutputSlot::Spill);
  spill.Write(outer.text);
  WriteRegionObject(mif, outer.count, spill, holeCount, c.HoleBuffer, style.brushClause,
                    style.penClause);
  spill.Truncate();
}

}  // namespace

void WriteTopographicAreaHeader(OutputFile& mif, std::string_view charset) {
  WriteLayerHeader(mif, kTopographicAreaColumns, charset);
}

void WriteLandformAreaHeader(OutputFile& mif, std::string_view charset) {
  WriteLayerHeader(mif, kLandformAreaColumns, charset);
}

void TranslateTopographicArea(FeatureContext& c, const FeatureDescription& feature) {
  c.BeginFeature(feature);

  OutputFile& spill = c.File(OutputSlot::Spill);
  VertexSink outer(c.VertexBuffer, &spill);
  std::string& holes = c.HoleBuffer;
  holes.clear();
  std::int64_t holeCount = 0;

  for (;;) {
    const std::string_view line = c.AdvanceLine();
    ApplyElementRules(kAreaRules, line, c.FeatureRecord);
    if (StartsWith(line, kOuterBoundary)) {
      // A second outer boundary replaces the first, as the last element read counts.
      if (outer.spilled) spill.Truncate();
      outer.Reset();
      c.ReadBoundaryCoordinates(line, outer);
      continue;
    }
    if (StartsWith(line, kInnerBoundary)) {
      VertexSink hole(c.RingBuffer);
      c.ReadBoundaryCoordinates(line, hole);
      ++holeCount;
      holes.append(std::to_string(hole.count)).append(kLineEnd).append(hole.text);
      continue;
    }
    if (IsMemberEnd(line, feature.memberEnd)) break;
  }

  if (!c.KeepFeature()) {
    // The spill file is empty between regions.
    if (outer.spilled) spill.Truncate();
    return;
  }
  c.EncodeFeatureText();
  c.SelectTopoStyle();
  const bool landform = c.FeatureRecord.descriptiveGroup == "Landform";
  OutputFile& mif =
      c.Mif(landform ? TopographyLayer::LandformArea : TopographyLayer::TopographicArea);
  WriteAreaRegion(c, mif, outer, holeCount);
  ++c.ConversionStats.polygonObjects;
  if (landform) {
    c.WriteRow(TopographyLayer::LandformArea, kLandformAreaColumns);
  } else {
    c.WriteRow(TopographyLayer::TopographicArea, kTopographicAreaColumns);
  }
}

}  // namespace quarvel
