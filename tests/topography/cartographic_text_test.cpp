/*
 * Checks how a cartographic text becomes a MIF text object, from the geometry of its box up to
 * whole conversions. ComputeTextBox and MeasureSansSerifText are called directly with worked
 * values, while the conversion tests compare output files, counters and failure messages. A text's
 * box depends on its anchor, its height and the width-to-height ratio of its measured string, so a
 * fault in any of these must end the run before a layer file appears. The small GML inputs are
 * laid out line by line because the expected causes name line numbers.
 */
#include "topography/cartographic_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/text_metrics.h"
#include "mif/mif_format.h"
#include "support/test_host.h"

namespace quarvel::test {
namespace {

// Joins the corners in the order x1 y1 x2 y2 with three decimals, so boxes are compared as text
// and rounding noise below a thousandth does not matter.
std::string Corners(const TextBox& box) {
  std::string text;
  for (double corner : {box.x1, box.y1, box.x2, box.y2}) {
    if (!text.empty()) text.push_back(' ');
    AppendFixed(text, corner, 3);
  }
  return text;
}

TEST(CartographicText, WritesTextObjectsAndRowsByteForByte) {
  RecordingHost host;
  TempDir out;
  Conversion conversion(host);
  const RunOutcome outcome = Convert(host, {Fixture("topography/cartographic_text.gml")},
                                     out.path(), Product::Topo, false, &conversion);
  ASSERT_TRUE(outcome.completed) << outcome.failureCause;
  ExpectSameFiles(Fixture("topography/cartographic_text.expected"), out.path());
  EXPECT_EQ(conversion.Stats().textObjects, 3);
  // One pair per coordinates element read, the replaced first anchor of the last text
  // included; none of them is shown as progress.
  EXPECT_EQ(conversion.Stats().coordinatePairs, 4);
  EXPECT_TRUE(host.coordinateReports.empty());
}

// The box height is 2 * 1.6 = 3.2 and the width 3.2 * 2.5 = 8. Turning moves the top left corner
// about the anchor, while the box itself stays upright: at 90 degrees the corner (0, 3.2) goes to
// (-3.2, 0), giving 96.8, 200, and the other corner is again 8 to the right and 3.2 down. The
// anchor offset turns too: position 4 shifts by (-4, -1.6) at 0 degrees and by (1.6, -4) at 90.
// Positions run up each column in turn, from bottom left at 0 to top right at 8.
TEST(CartographicText, TextBoxFromAnchorHeightRatioOrientationAndAnchorPosition) {
  struct Case {
    double orientation;
    int anchorPosition;
    std::string corners;
  };
  // Anchor point 100,200, height 2 (box height 3.2), a string 2.5 times as wide as high
  // (box width 8).
  const std::vector<Case> cases = {
      {0.0, 0, "100.000 203.200 108.000 200.000"},
      {0.0, 4, "96.000 201.600 104.000 198.400"},   // centred on the anchor
      {0.0, 8, "92.000 200.000 100.000 196.800"},   // top right on the anchor
      {0.0, 2, "100.000 200.000 108.000 196.800"},  // top left on the anchor
      {0.0, 9, "100.000 203.200 108.000 200.000"},  // no offset
      {0.0, 6, "92.000 203.200 100.000 200.000"},   // bottom right on the anchor
      {90.0, 0, "96.800 200.000 104.800 196.800"},
      {90.0, 4, "98.400 196.000 106.400 192.800"},
      {123.4, 0, "97.328 198.238 105.328 195.038"},
      {123.4, 5, "102.202 196.661 110.202 193.461"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Corners(ComputeTextBox(100.0, 200.0, 2.0, 2.5, c.orientation, c.anchorPosition)),
              c.corners)
        << "orientation " << c.orientation << ", anchor position " << c.anchorPosition;
  }
}

// At 45 degrees with the top right corner on the anchor, the vertical offset of a box this
// high overflows while its corners do not: the fault leaves the text without an offset.
TEST(CartographicText, AnOffsetThatOverflowsIsLeftOut) {
  // Gives a box 1.5e308 high and wide. At 45 degrees the vertical offset adds 0.707 of both, about
  // 2.1e308, past the largest double of about 1.8e308, whereas the unshifted corners stay near
  // 1.06e308 or less.
  const double height = 1.5e308 / 1.6;
  const TextBox box = ComputeTextBox(0.0, 0.0, height, 1.0, 45.0, 8);
  const TextBox unshifted = ComputeTextBox(0.0, 0.0, height, 1.0, 45.0, 0);
  EXPECT_TRUE(std::isfinite(box.x1) && std::isfinite(box.y1) && std::isfinite(box.x2) &&
              std::isfinite(box.y2));
  // Exact equality is meant: both parts of the offset are dropped, not just the vertical one that
  // overflowed.
  EXPECT_EQ(box.x1, unshifted.x1);
  EXPECT_EQ(box.y1, unshifted.y1);
  EXPECT_EQ(box.x2, unshifted.x2);
  EXPECT_EQ(box.y2, unshifted.y2);
}

// With height 0 the width is 0 as well, so rotation and anchor position have nothing to act on.
TEST(CartographicText, TextWithoutHeightHasABoxOfNoSizeOnTheAnchor) {
  EXPECT_EQ(Corners(ComputeTextBox(5.0, 6.0, 0.0, 3.0, 45.0, 8)), "5.000 6.000 5.000 6.000");
}

TEST(CartographicText, MeasuresInEightPointSansSerif) {
  EXPECT_EQ(MeasureSansSerifText("North Gate").width, 52);
  EXPECT_EQ(MeasureSansSerifText("North Gate").height, 13);
  EXPECT_EQ(MeasureSansSerifText("").width, 0);
  // The height belongs to the font, not the string, so even an empty string measures 13 and can
  // serve as a divisor.
  EXPECT_EQ(MeasureSansSerifText("").height, 13);
  // Control bytes measure as the font's default character, byte 129: 3 pixels.
  EXPECT_EQ(MeasureSansSerifText(std::string("\x01\t\x1f", 3)).width, 9);
  // Each byte is measured as one character, including those above 127; the text is not decoded as
  // UTF-8.
  EXPECT_EQ(MeasureSansSerifText("\xff\xe9").width, 5 + 6);
  RecordingHost host;
  // RecordingHost does not override MeasureText, so this checks that the measure inherited from
  // ConversionHost agrees with the function above.
  EXPECT_EQ(host.MeasureText("North Gate").width, 52);
}

std::string TextFeature(const std::string& body) {
  return "<osgb:FeatureCollection fid='T'>\n"
         "<osgb:cartographicMember>\n"
         "<osgb:CartographicText fid='osgb1000000000000001'>\n" +
         body +
         "<osgb:textString>A</osgb:textString>\n"
         "</osgb:CartographicText>\n"
         "</osgb:cartographicMember>\n"
         "</osgb:FeatureCollection>\n";
}

// Reports a string 10 pixels wide and 0 high, for which no width-to-height ratio exists.
class FlatHost : public RecordingHost {
 public:
  TextExtent MeasureText(std::string_view) override { return {10, 0}; }
};

TEST(CartographicText, FailuresEndTheRunBeforeTheTextIsWritten) {
  struct Case {
    std::string body;
    bool flatFont;
    std::string cause;
  };
  const std::vector<Case> cases = {
      {"<osgb:height>2</osgb:height>\n", false,
       "Line 7: the text's anchor point cannot be converted: the feature gives no "
       "coordinates"},
      {"<gml:coordinates></gml:coordinates>\n", false,
       "Line 7: the text's anchor point cannot be converted: the feature gives no "
       "coordinates"},
      {"<gml:coordinates>12a,4</gml:coordinates>\n", false,
       "Line 7: the text's anchor point '12a,4' cannot be converted"},
      {"<gml:coordinates>12</gml:coordinates>\n", false,
       "Line 7: the text's anchor point '12' cannot be converted"},
      {"<gml:coordinates>1,2</gml:coordinates>\n", true,
       "Line 7: the text string measures 0 pixels high"},
      {"<osgb:anchorPosition>x</osgb:anchorPosition>\n", false,
       "Line 4: 'x' is not a whole number (osgb:anchorPosition)"},
      {"<osgb:height></osgb:height>\n", false, "Line 4: '' is not a number (osgb:height)"},
      {"<osgb:orientation>9O0</osgb:orientation>\n", false,
       "Line 4: '9O0' is not a number (osgb:orientation)"},
      {"<osgb:height>inf</osgb:height>\n", false, "Line 4: 'inf' is not a number (osgb:height)"},
      {"<osgb:orientation>nan</osgb:orientation>\n", false,
       "Line 4: 'nan' is not a number (osgb:orientation)"},
      {"<gml:coordinates>Infinity,4</gml:coordinates>\n", false,
       "Line 7: the text's anchor point 'Infinity,4' cannot be converted"},
      // A box higher than a double holds: no NAN or INF corner is written.
      {"<osgb:height>1.5e308</osgb:height>\n<gml:coordinates>1,2</gml:coordinates>\n", false,
       "Line 8: the text box of 'A' is too large to be written (height 1.5e308)"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "bad.gml", TextFeature(c.body));
    FlatHost flat;
    RecordingHost plain;
    // Binding a reference keeps the FlatHost override in effect; copying into a RecordingHost
    // would lose it.
    RecordingHost& host = c.flatFont ? flat : plain;
    const RunOutcome outcome = Convert(host, {dir / "bad.gml"}, dir.path());
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(outcome.failureCause, c.cause);
    // Exactly one message is allowed, so a failure must not be reported twice; the assertion also
    // guards the index below.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              "Unable to continue processing GML file: " + (dir / "bad.gml").string() + "\n" +
                  c.cause + "\nIts layer files were not written.");
    EXPECT_FALSE(std::filesystem::exists(dir / "bad_ct.mif")) << "nothing of the file is left";
    // The name with .part is checked as well as the final one, so a half-written layer file left
    // behind would also fail the test.
    EXPECT_FALSE(std::filesystem::exists(dir / "bad_ct.mif.part"));
  }
}

}  // namespace
}  // namespace quarvel::test
