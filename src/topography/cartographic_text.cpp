// CartographicText: one MIF text object per map label. MIF wants a text box where OS
// MasterMap gives an anchor point, a height and an anchor position, so the box is computed:
// its height from the text height, its width from the string's measured shape, its place from
// the anchor position turned by the orientation.
#include "topography/cartographic_text.h"

#include <array>
#include <cmath>

#include "engine/character_entities.h"
#include "engine/element_reader.h"
#include "engine/feature_context.h"
#include "engine/layer_columns.h"
#include "input/conversion_error.h"
#include "mif/charset.h"
#include "mif/mif_format.h"
#include "topography/topo_common.h"
#include "topography/topography_layers.h"

namespace quarvel {

namespace {

using F = FeatureFields;

const ElementRuleSet kTextElements = {
    ElementRule{"<osgb:font>", ValueKind::Text, &F::font},
    ElementRule{"<osgb:height>", ValueKind::Text, &F::height},
};
// The common rules, then this feature's own, as one set: one lookup per line.
const ElementRuleSet kTextRules{kTopoCommonElements, kTextElements};

constexpr std::string_view kAnchorPosition = "<osgb:anchorPosition>";
constexpr std::string_view kHeight = "<osgb:height>";
constexpr std::string_view kOrientation = "<osgb:orientation>";
constexpr std::string_view kTextString = "<osgb:textString>";
constexpr double kBoxHeightPerTextHeight = 1.6;
constexpr double kDegreesToRadians = 0.017453292519943295769;

constexpr auto kTextColumns = TopoColumns(
    kNoColumns, std::array{FixedColumn("AnchorPosition", "smallint", &F::anchorPosition, 2),
                           RawColumn("TextFont", "smallint", &F::font),
                           RawColumn("TextHeight", "float", &F::height),
                           FixedColumn("Orientation", "float", &F::orientation, 1),
                           TextColumn("TextString", "char (100)", &F::textString)});

// The point of the box that lies on the anchor, as shares of the box's width (0 left, 1 right)
// and height (0 bottom, 1 top), by anchor position; 9 asks for no offset.
struct AnchorShare {
  double ofWidth;
  double ofHeight;
};
constexpr std::array<AnchorShare, 10> kAnchorShares = {{{0.0, 0.0},
                                                        {0.0, 0.5},
                                                        {0.0, 1.0},
                                                        {0.5, 0.0},
                                                        {0.5, 0.5},
                                                        {0.5, 1.0},
                                                        {1.0, 0.0},
                                                        {1.0, 0.5},
                                                        {1.0, 1.0},
                                                        {0.0, 0.0}}};

// Only the first character after the tag counts: the position is a single digit.
std::int32_t ParseAnchorPosition(std::string_view line) {
  return ParseInteger(line.substr(kAnchorPosition.size(), 1), kAnchorPosition);
}

struct AnchorPoint {
  double x;
  double y;
};

// anchor is the vertex text "x y" of the feature's coordinates, empty when it had none.
AnchorPoint ParseAnchorPoint(std::string_view anchor) {
  if (anchor.empty()) {
    throw ConversionError(
        "the text's anchor point cannot be converted: the feature gives no coordinates");
  }
  const std::size_t blank = anchor.find(' ');
  const std::string_view x = anchor.substr(0, blank);
  const std::string_view y =
      blank == std::string_view::npos ? std::string_view{} : anchor.substr(blank + 1);
  try {
    return {ParseReal(x, "x"), ParseReal(y, "y")};
  } catch (const ConversionError&) {
    std::string pair(x);
    if (blank != std::string_view::npos) pair.append(",").append(y);
    throw ConversionError("the text's anchor point '" + pair + "' cannot be converted");
  }
}

}  // namespace

TextBox ComputeTextBox(double x, double y, double height, double ratio, double orientation,
                       int anchorPosition) {
  const double h = kBoxHeightPerTextHeight * height;
  const double w = h * ratio;
  const double t = orientation * kDegreesToRadians;
  const double sinT = std::sin(t);
  const double cosT = std::cos(t);
  const AnchorShare share = anchorPosition >= 0 && anchorPosition < 10
                                ? kAnchorShares[static_cast<std::size_t>(anchorPosition)]
                                : AnchorShare{0.0, 0.0};
  // The offset from the anchor to the bottom left corner of the rotated text. A fault here
  // (a box too large to measure) places the text at its anchor point, with no offset.
  double dx = share.ofHeight * h * sinT - share.ofWidth * w * cosT;
  double dy = -share.ofWidth * w * sinT - share.ofHeight * h * cosT;
  if (!std::isfinite(dx) || !std::isfinite(dy)) dx = dy = 0.0;
  TextBox box;
  box.x1 = x + dx - h * sinT;
  box.y1 = y + dy + h * cosT;
  box.x2 = box.x1 + w;
  box.y2 = box.y1 - h;
  return box;
}

void WriteCartographicTextHeader(OutputFile& mif, std::string_view charset) {
  WriteLayerHeader(mif, kTextColumns, charset);
}

void TranslateCartographicText(FeatureContext& c, const FeatureDescription& feature) {
  c.BeginFeature(feature);
  FeatureFields& record = c.FeatureRecord;

  double height = 0.0;
  std::string& anchor = c.VertexBuffer;
  anchor.clear();
  std::string_view value;
  for (;;) {
    const std::string_view line = c.AdvanceLine();
    ApplyElementRules(kTextRules, line, record);
    if (ElementValue(line, kAnchorPosition, value)) {
      record.anchorPosition = ParseAnchorPosition(line);
    }
    if (ElementValue(line, kHeight, value)) height = ParseReal(value, kHeight);
    if (ElementValue(line, kOrientation, value)) {
      record.orientation = ParseReal(value, kOrientation) / 10.0;
    }
    if (ElementValue(line, kTextString, value)) {
      AssignDecoded(record.textString, value);
      record.nonAsciiText |= HasNonAscii(value);
    }
    if (c.ReadPointCoordinates(line, anchor)) {
      // One pair per anchor read; the progress display is left to the other features.
      ++c.ConversionStats.coordinatePairs;
      continue;
    }
    if (IsMemberEnd(line, feature.memberEnd)) break;
  }

  if (!c.KeepFeature()) return;
  c.EncodeFeatureText();
  c.SelectTopoStyle();
  const AnchorPoint point = ParseAnchorPoint(anchor);
  const TextExtent extent = c.Host.MeasureText(record.textString);
  if (extent.height == 0) throw ConversionError("the text string measures 0 pixels high");
  const double ratio = static_cast<double>(extent.width) / static_cast<double>(extent.height);
  const TextBox box =
      ComputeTextBox(point.x, point.y, height, ratio, record.orientation, record.anchorPosition);
  if (!std::isfinite(box.x1) || !std::isfinite(box.y1) || !std::isfinite(box.x2) ||
      !std::isfinite(box.y2)) {
    throw ConversionError("the text box of '" + record.textString +
                          "' is too large to be written (height " + record.height + ")");
  }

  WriteTextObject(c.Mif(TopographyLayer::CartographicText), record.textString, box,
                  c.CurrentStyle.fontClause, record.orientation, c.RingBuffer);
  c.WriteRow(TopographyLayer::CartographicText, kTextColumns);
  ++c.ConversionStats.textObjects;
}

}  // namespace quarvel
