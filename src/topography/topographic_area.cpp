// TopographicArea: one region (outer ring and holes) per area, to the landform layer when
// its descriptive group is "Landform", to the area layer otherwise. Outer rings of more than
// 1000 vertices pass through the spill file in batches, so memory stays bounded.
#include <array>

#include "engine/conversion.h"
#include "engine/element_reader.h"
#include "mif/mif_format.h"
#include "topography/topo_common.h"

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
  return TopoColumns(std::array{ColumnSpec{areaColumn, "decimal (16,6)"}}, kNoColumns);
}

constexpr auto kTopographicAreaColumns = AreaColumns("CalculatedAreaValue");
constexpr auto kLandformAreaColumns = AreaColumns("CalculatedLandFormValue");

void WriteAreaRow(const FeatureFields& r, std::string& buffer, OutputFile& mid) {
  MidRow row(buffer);
  AppendTopoHead(row, r).Fixed(r.calculatedAreaValue, 6);
  AppendTopoTail(row, r).WriteTo(mid);
}

}  // namespace

void Conversion::WriteTopographicAreaHeader() {
  WriteMifHeader(Mif(Layer::TopographicArea), kTopographicAreaColumns, MifCharset());
}

void Conversion::WriteLandformAreaHeader() {
  WriteMifHeader(Mif(Layer::LandformArea), kLandformAreaColumns, MifCharset());
}

void Conversion::WriteTopographicAreaRow() {
  WriteAreaRow(FeatureRecord, RowBuffer, Mid(Layer::TopographicArea));
}

void Conversion::WriteLandformAreaRow() {
  WriteAreaRow(FeatureRecord, RowBuffer, Mid(Layer::LandformArea));
}

void Conversion::TranslateTopographicArea(const FeatureDescription& feature) {
  ClearFeatureRecord();
  FeatureRecord.TOID.assign(FeatureToid(CurrentLine(), feature.toidStart));

  OutputFile& spill = File(OutputSlot::Spill);
  VertexSink outer(VertexBuffer, &spill);
  std::string& holes = HoleBuffer;
  holes.clear();
  std::int64_t holeCount = 0;

  for (;;) {
    const std::string_view line = AdvanceLine();
    ApplyElementRules(kAreaRules, line, FeatureRecord);
    if (StartsWith(line, kOuterBoundary)) {
      // A second outer boundary replaces the first, as the last element read counts.
      if (outer.spilled) spill.Truncate();
      outer.Reset();
      ReadBoundaryCoordinates(line, outer);
      continue;
    }
    if (StartsWith(line, kInnerBoundary)) {
      VertexSink hole(RingBuffer);
      ReadBoundaryCoordinates(line, hole);
      ++holeCount;
      holes.append(std::to_string(hole.count)).append(kLineEnd).append(RingBuffer);
      continue;
    }
    if (IsMemberEnd(line, feature.memberEnd)) break;
  }

  if (!KeepFeature()) {
    // The spill file is empty between regions.
    if (outer.spilled) spill.Truncate();
    return;
  }
  EncodeFeatureText();
  SelectTopoStyle();
  const bool landform = FeatureRecord.descriptiveGroup == "Landform";
  OutputFile& mif = Mif(landform ? Layer::LandformArea : Layer::TopographicArea);
  WriteRegionObject(mif, outer, holeCount);
  ++ConversionStats.polygonObjects;
  if (landform) {
    WriteLandformAreaRow();
  } else {
    WriteTopographicAreaRow();
  }
}

void Conversion::WriteRegionObject(OutputFile& mif, VertexSink& outer, std::int64_t holeCount) {
  if (outer.count == 0) {
    mif.WriteLine(kNoObject);
    return;
  }
  mif.WriteLine(std::string(kRegionStart) + std::to_string(holeCount + 1));
  mif.WriteLine(std::to_string(outer.count));
  if (outer.spilled) {
    OutputFile& spill = File(OutputSlot::Spill);
    spill.Write(outer.text);
    spill.CopyContentTo(mif);
    spill.Truncate();
  } else {
    mif.Write(outer.text);
  }
  mif.Write(HoleBuffer);
  mif.WriteLine(CurrentStyle.brushClause);
  mif.WriteLine(CurrentStyle.penClause);
}

}  // namespace quarvel
