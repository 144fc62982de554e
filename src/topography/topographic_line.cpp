// TopographicLine: one polyline per line feature, its vertices held in memory. The reading,
// the object and the row are shared with BoundaryLine, which differs only in its identifier
// position, member end tag and layer.
#include <array>

#include "engine/element_reader.h"
#include "engine/layer_columns.h"
#include "mif/mif_format.h"
#include "topography/polyline_feature.h"
#include "topography/topo_common.h"
#include "topography/topography_layers.h"

namespace quarvel {

namespace {

using F = FeatureFields;

const ElementRuleSet kLineElements = {
    ElementRule{"<osgb:accuracyOfPosition>", ValueKind::Text, &F::accuracyOfPosition},
    ElementRule{"<osgb:physicalPresence>", ValueKind::Text, &F::physicalPresence},
};
// The common rules, then this feature's own, as one set: one lookup per line.
const ElementRuleSet kLineRules{kTopoCommonElements, kLineElements};

// Only a line that begins with the tag holds a line's coordinates; a tag behind another one
// on the same line (the LineString tag) is not looked for.

constexpr auto kPolylineColumns = TopoColumns(
    std::array{TextColumn("AccuracyOfPosition", "char (10)", &F::accuracyOfPosition)}, kNoColumns);

}  // namespace

void WritePolylineHeader(OutputFile& mif, std::string_view charset) {
  WriteLayerHeader(mif, kPolylineColumns, charset);
}

void TranslatePolylineFeature(FeatureContext& c, const FeatureDescription& feature,
                              LayerPlace layer) {
  c.BeginFeature(feature);

  // Several coordinates elements add their vertices to the one polyline, in order. A long
  // line's vertices pass through the spill file in batches, so memory stays bounded.
  OutputFile& spill = c.File(OutputSlot::Spill);
  VertexSink vertices(c.VertexBuffer, &spill);
  for (;;) {
    const std::string_view line = c.AdvanceLine();
    ApplyElementRules(kLineRules, line, c.FeatureRecord);
    if (line.starts_with(kCoordinatesTag)) {
      c.ReadCoordinates(line.substr(kCoordinatesTag.size()), vertices);
      continue;
    }
    if (IsMemberEnd(line, feature.memberEnd)) break;
  }

  if (!c.KeepFeature()) {
    // The spill file is empty between features.
    if (vertices.spilled) spill.Truncate();
    return;
  }
  c.EncodeFeatureText();
  c.SelectTopoStyle();
  OutputFile& mif = c.Mif(layer);
  if (vertices.spilled) {
    spill.Write(vertices.text);
    WritePlineObject(mif, vertices.count, spill, c.CurrentStyle.penClause);
    spill.Truncate();
  } else {
    WritePlineObject(mif, vertices.count, vertices.text, c.CurrentStyle.penClause);
  }
  ++c.ConversionStats.lineObjects;
  WriteLayerRow(c.Mid(layer), kPolylineColumns, c.FeatureRecord, c.RowBuffer);
}

void WriteTopographicLineHeader(OutputFile& mif, std::string_view charset) {
  WritePolylineHeader(mif, charset);
}

void TranslateTopographicLine(FeatureContext& context, const FeatureDescription& feature) {
  TranslatePolylineFeature(context, feature, TopographyLayer::TopographicLine);
}

}  // namespace quarvel
