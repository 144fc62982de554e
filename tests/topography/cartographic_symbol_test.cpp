/*
 * Converts cartographic symbols and checks the points and rows written to the _cs layer. One test
 * compares a fixture's output with stored files; the others build small GML collections from text,
 * run them in a temporary directory and compare the exact output or failure message. The helpers
 * put one element on each line, because failure messages quote line numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_host.h"

namespace quarvel::test {
namespace {

std::string SymbolFeature(const std::string& orientationLine) {
  return "<osgb:cartographicMember>\n"
         "<osgb:CartographicSymbol fid='osgb1000000000000001'>\n"
         "<osgb:featureCode>10082</osgb:featureCode>\n" +
         orientationLine +
         "<gml:coordinates>10,20</gml:coordinates>\n"
         "</osgb:CartographicSymbol>\n"
         "</osgb:cartographicMember>\n";
}

std::string Collection(const std::string& features) {
  return "<osgb:FeatureCollection fid='T'>\n" + features + "</osgb:FeatureCollection>\n";
}

// The data part of a .mif file: what follows "DATA" and its empty line.
std::string MifData(const std::string& mif) {
  // The search string is 8 characters long, hence the 8 below. If it is absent, the marker text
  // returned cannot equal the expected objects, so the comparison fails with a readable value.
  const std::size_t data = mif.find("DATA\r\n\r\n");
  return data == std::string::npos ? "<no DATA line>" : mif.substr(data + 8);
}

TEST(CartographicSymbol, WritesRotatedPointsAndRowsByteForByte) {
  RecordingHost host;
  TempDir out;
  Conversion conversion(host);
  const RunOutcome outcome = Convert(host, {Fixture("topography/cartographic_symbol.gml")},
                                     out.path(), Product::Topo, false, &conversion);
  ASSERT_TRUE(outcome.completed) << outcome.failureCause;
  ExpectSameFiles(Fixture("topography/cartographic_symbol.expected"), out.path());
  EXPECT_EQ(conversion.Stats().symbolObjects, 3);
  // Symbols are not counted as coordinate pairs, so a file of symbols alone has no objects
  // by the run's count.
  EXPECT_EQ(conversion.Stats().coordinatePairs, 0);
  EXPECT_EQ(outcome.resultText, "Error - no topographic objects found");
}

TEST(CartographicSymbol, RotationIsOrientationInDegreesLessAHalfTurn) {
  struct Case {
    std::string orientationLine;
    std::string rotation;
  };
  const std::vector<Case> cases = {
      {"<osgb:orientation>450</osgb:orientation>\n", "-135.0"},
      {"<osgb:orientation>1800</osgb:orientation>\n", "0.0"},
      {"<osgb:orientation>3599</osgb:orientation>\n", "179.9"},
      {"<osgb:orientation>0</osgb:orientation>\n", "-180.0"},
      {"<osgb:orientation>2705.5</osgb:orientation>\n", "90.6"},
      {"", "0.0"},  // no orientation element: no rotation, not a half turn
  };
  std::string features;
  std::string objects;
  std::string rows;
  // Input and expected output grow in the same order, so comparing the complete text also checks
  // sequence and number. All six features share one fid, and each must still get its own object
  // and row.
  for (const Case& c : cases) {
    features += SymbolFeature(c.orientationLine);
    objects +=
        "Point 10 20\r\nSymbol (73,255,10,\"MapInfo Cartographic\",0," + c.rotation + ")\r\n\r\n";
    // The row holds the fid without its "osgb" prefix and repeats the rotation as its last value.
    rows += "1000000000000001,0,,,10082,,,,,,0,," + c.rotation + "\r\n";
  }
  TempDir dir;
  WriteFile(dir / "rot.gml", Collection(features));
  RecordingHost host;
  const RunOutcome outcome = Convert(host, {dir / "rot.gml"}, dir.path());
  ASSERT_TRUE(outcome.completed) << outcome.failureCause;
  EXPECT_EQ(MifData(ReadFile(dir / "rot_cs.mif")), objects);
  EXPECT_EQ(ReadFile(dir / "rot_cs.mid"), rows);
}

// '4x5' starts with a digit, so accepting just the leading 4 would miss the error; the entire
// value must be a number.
TEST(CartographicSymbol, OrientationThatIsNotANumberEndsTheRun) {
  TempDir dir;
  WriteFile(dir / "bad.gml",
            Collection(SymbolFeature("<osgb:orientation>4x5</osgb:orientation>\n")));
  RecordingHost host;
  const RunOutcome outcome = Convert(host, {dir / "bad.gml"}, dir.path());
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.failureCause, "Line 5: '4x5' is not a number (osgb:orientation)");
}

}  // namespace
}  // namespace quarvel::test
