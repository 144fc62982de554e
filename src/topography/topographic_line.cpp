// TopographicLine: one polyline per line feature, its vertices held in memory. The reading,
// the object and the row are shared with BoundaryLine, which differs only in its identifier
// position, member end tag and layer.
#include <array>

#include "engine/element_reader.h"
#include "mif/mif_format.h"
#include "topography/polyline_feature.h"
#include "topography/topo_common.h"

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

constexpr auto kPolylineColumns =
    TopoColumns(std::array{ColumnSpec{"AccuracyOfPosition", "char (10)"}}, kNoColumns);

const PolylineLayer kTopographicLineLayer{Layer::TopographicLine,
                                          &Conversion::WriteTopographicLineRow};

}  // namespace

void WritePolylineHeader(OutputFile& mif, std::string_view charset) {
  WriteMifHeader(mif, kPolylineColumns, charset);
}

void WritePolylineRow(const FeatureFields& r, std::string& buffer, OutputFile& mid) {
  MidRow row(buffer);
  AppendTopoHead(row, r).Text(r.accuracyOfPosition);
  AppendTopoTail(row, r).WriteTo(mid);
}

void TranslatePolylineFeature(Conversion& c, const FeatureDescription& feature,
                              const PolylineLayer& layer) {
  c.ClearFeatureRecord();
  c.FeatureRecord.TOID.assign(FeatureToid(c.CurrentLine(), feature.toidStart));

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
  OutputFile& mif = c.Mif(layer.layer);
  if (vertices.spilled) {
    spill.Write(vertices.text);
    WritePlineObject(mif, vertices.count, spill, c.CurrentStyle.penClause);
    spill.Truncate();
  } else {
    WritePlineObject(mif, vertices.count, vertices.text, c.CurrentStyle.penClause);
  }
  ++c.ConversionStats.lineObjects;
  (c.*layer.writeRow)();
}

void Conversion::WriteTopographicLineHeader() {
  WritePolylineHeader(Mif(Layer::TopographicLine), MifCharset());
}

void Conversion::WriteTopographicLineRow() {
  WritePolylineRow(FeatureRecord, RowBuffer, Mid(Layer::TopographicLine));
}

void Conversion::TranslateTopographicLine(const FeatureDescription& feature) {
  TranslatePolylineFeature(*this, feature, kTopographicLineLayer);
}

}  // namespace quarvel
