/*
 * Converts GML deliveries of area features into a temporary directory and compares what is written
 * there with exact text. One test checks a fixture against stored output; the other two build
 * their delivery with AreaFile, where only the outer ring's vertex count varies. A RecordingHost
 * receives the progress reports, which the generated-ring tests check against the number of
 * coordinate pairs. Each conversion has its own directory and host, so no result carries over to
 * the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/conversion.h"
#include "support/test_host.h"

namespace quarvel {
namespace {

using test::Convert;
using test::ReadFile;
using test::RecordingHost;
using test::TempDir;

TEST(TopographicAreaTest, WritesRegionsWithHolesToTheAreaAndLandformLayers) {
  TempDir out;
  RecordingHost host;
  const RunOutcome outcome = Convert(host, {test::Fixture("topography/areas.gml")}, out.path());
  ASSERT_TRUE(outcome.completed) << outcome.failureCause;
  test::ExpectSameFiles(test::Fixture("topography/areas.expected"), out.path());
  EXPECT_EQ(ReadFile(out / "areas.tmp"), "");
}

// An area whose outer ring has the given number of vertices, in the raw delivery layout.
std::string AreaFile(int outerVertices) {
  std::string coordinates;
  for (int i = 0; i < outerVertices; ++i) {
    if (i > 0) coordinates += ' ';
    // Vertex 2 becomes "400002.5,100002". No two vertices are alike, so a lost, repeated or
    // swapped one shows up in the comparison.
    coordinates += std::to_string(400000 + i) + ".5," + std::to_string(100000 + i);
  }
  return "<osgb:FeatureCollection fid='x'>\n"
         "<osgb:topographicMember>\n"
         "<osgb:TopographicArea fid='osgb1000000000000009'>\n"
         "<osgb:featureCode>10053</osgb:featureCode>\n"
         "<gml:outerBoundaryIs>\n"
         "<gml:LinearRing>\n"
         "<gml:coordinates>" +
         coordinates +
         "</gml:coordinates>\n"
         "</gml:LinearRing>\n"
         "</gml:outerBoundaryIs>\n"
         "<gml:innerBoundaryIs>\n"
         "<gml:LinearRing>\n"
         "<gml:coordinates>1,1 2,2 1,1</gml:coordinates>\n"
         "</gml:LinearRing>\n"
         "</gml:innerBoundaryIs>\n"
         "</osgb:TopographicArea>\n"
         "</osgb:topographicMember>\n"
         "</osgb:FeatureCollection>\n";
}

TEST(TopographicAreaTest, LargeOuterRingsPassThroughTheSpillFileInOrder) {
  // 60 000 vertex lines are more than the spill file holds before it writes to the disk.
  for (int vertices : {1000, 1001, 2500, 60000}) {
    TempDir dir;
    test::WriteFile(dir / "ring.gml", AreaFile(vertices));
    RecordingHost host;
    const RunOutcome outcome = Convert(host, {dir / "ring.gml"}, dir.path());
    ASSERT_TRUE(outcome.completed) << outcome.failureCause;

    std::string expected = "Region 2\r\n" + std::to_string(vertices) + "\r\n";
    for (int i = 0; i < vertices; ++i) {
      expected += std::to_string(400000 + i) + ".5 " + std::to_string(100000 + i) + "\r\n";
    }
    expected += "3\r\n1 1\r\n2 2\r\n1 1\r\nBrush (2,16777164,16777164)\r\nPen (1,2,16777164)\r\n";
    const std::string mif = ReadFile(dir / "ring_ta.mif");
    const std::size_t data = mif.find("DATA\r\n\r\n");
    // Stops the test if the marker is missing: npos + 8 would wrap to 7 and the comparison would
    // start inside the header.
    ASSERT_NE(data, std::string::npos);
    EXPECT_EQ(mif.substr(data + 8), expected) << vertices << " vertices";
    EXPECT_EQ(ReadFile(dir / "ring.tmp"), "") << vertices << " vertices";
    // The three inner pairs count too: 2500 vertices give 2503 / 10 = 250 reports.
    EXPECT_EQ(host.coordinateReports.size(), static_cast<std::size_t>((vertices + 3) / 10));
  }
}

TEST(TopographicAreaTest, ReportsCoordinatePairsAtEveryTenth) {
  TempDir dir;
  test::WriteFile(dir / "ring.gml", AreaFile(27));
  RecordingHost host;
  ASSERT_TRUE(Convert(host, {dir / "ring.gml"}, dir.path()).completed);
  // The 27 outer pairs alone would stop at 20; the inner three carry the same count on to 30.
  EXPECT_EQ(host.coordinateReports, (std::vector<std::int64_t>{10, 20, 30}));
  EXPECT_EQ(host.lastLineIndex, host.lastLineCount);
}

}  // namespace
}  // namespace quarvel
