// TopographicLine, BoundaryLine and TopographicPoint: golden output from small fixtures, the
// counters each feature type moves, and the failures that end a file.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/test_host.h"

namespace quarvel::test {
namespace {

struct GoldenCase {
  const char* name;  // fixture <name>.gml and its <name>.expected folder
  std::int64_t lineObjects;
  std::int64_t pointObjects;
  std::int64_t polygonObjects;
  std::int64_t coordinatePairs;
  const char* resultText;
};

// Test listings and failure messages name the case, not its bytes.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class LinesPointsGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(LinesPointsGolden, WritesTheExpectedLayerFilesAndCounts) {
  const GoldenCase& c = GetParam();
  TempDir out;
  RecordingHost host;
  Conversion conversion(host);
  const RunOutcome outcome = Convert(host, {Fixture(std::string("topography/") + c.name + ".gml")},
                                     out.path(), Product::Topo, false, &conversion);
  ASSERT_TRUE(outcome.completed) << outcome.failureCause;
  EXPECT_EQ(outcome.resultText, c.resultText);
  ExpectSameFiles(Fixture(std::string("topography/") + c.name + ".expected"), out.path());
  EXPECT_EQ(conversion.Stats().lineObjects, c.lineObjects);
  EXPECT_EQ(conversion.Stats().pointObjects, c.pointObjects);
  EXPECT_EQ(conversion.Stats().polygonObjects, c.polygonObjects);
  EXPECT_EQ(conversion.Stats().coordinatePairs, c.coordinatePairs);
}

constexpr const char* kComplete = "Files closed - translation complete";

INSTANTIATE_TEST_SUITE_P(
    Topography, LinesPointsGolden,
    testing::Values(
        // Last theme styles and fills the row; quoted comma; runs of blanks and tabs between
        // tuples; LineString-line coordinates ignored; several coordinates elements appended;
        // tuples over lines; no coordinates at all.
        GoldenCase{"topographic_line", 4, 0, 0, 13, kComplete},
        // Full identifier at position 29; a topographicMember end inside a boundary does not
        // end it; boundaries count as line objects beside areas.
        GoldenCase{"boundary_line", 2, 0, 1, 9, kComplete},
        // Coordinates at position 1, at 31 and across lines, other positions ignored, the
        // last element kept; heights rounded, split over two lines, nested under the prefixed
        // wrapper, negative; symbol clauses with leading blanks; points count no coordinate pairs.
        GoldenCase{"topographic_point", 0, 5, 0, 0, "Error - no topographic objects found"}),
    [](const testing::TestParamInfo<GoldenCase>& p) { return std::string(p.param.name); });

TEST(LinesPoints, CoordinateLabelFollowsLineVerticesOnly) {
  TempDir out;
  RecordingHost host;
  ASSERT_TRUE(Convert(host, {Fixture("topography/topographic_line.gml")}, out.path()).completed);
  EXPECT_EQ(host.coordinateReports, std::vector<std::int64_t>{10});
}

struct FailureCase {
  const char* label;
  const char* feature;  // the lines of one member, between the collection's tags
  const char* cause;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

class LinesPointsFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(LinesPointsFailure, EndsTheFileWithItsCause) {
  const FailureCase& c = GetParam();
  TempDir dir;
  const auto input = dir / "bad.gml";
  WriteFile(input, std::string("<osgb:FeatureCollection fid='x'>\n") + c.feature +
                       "</osgb:FeatureCollection>\n");
  RecordingHost host;
  const RunOutcome outcome = Convert(host, {input}, dir.path());
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.failureCause, c.cause);
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages.back().kind, MessageKind::Error);
}

INSTANTIATE_TEST_SUITE_P(
    Topography, LinesPointsFailure,
    testing::Values(
        FailureCase{"LineVersion",
                    "<osgb:topographicMember>\n"
                    "<osgb:TopographicLine fid='osgb1000000000000001'>\n"
                    "<osgb:version>3a</osgb:version>\n"
                    "</osgb:topographicMember>\n",
                    "Line 4: '3a' is not a whole number (osgb:version)"},
        FailureCase{"PointHeight",
                    "<osgb:topographicMember>\n"
                    "<osgb:TopographicPoint fid='osgb1000000000000002'>\n"
                    "<heightAboveDatum>high</heightAboveDatum>\n"
                    "</osgb:topographicMember>\n",
                    "Line 4: 'high' is not a number (heightAboveDatum)"},
        FailureCase{"PointLevel",
                    "<osgb:topographicMember>\n"
                    "<osgb:TopographicPoint fid='osgb1000000000000002'>\n"
                    "<osgb:physicalLevel></osgb:physicalLevel>\n"
                    "</osgb:topographicMember>\n",
                    "Line 4: '' is not a whole number (osgb:physicalLevel)"},
        // Only its own member end closes a boundary: this one runs off the end of the file.
        FailureCase{"BoundaryWithoutItsEnd",
                    "<osgb:boundaryMember>\n"
                    "<osgb:BoundaryLine fid='osgb1000000000000003'>\n"
                    "<gml:coordinates>1,2 3,4</gml:coordinates>\n"
                    "</osgb:topographicMember>\n",
                    "Line 7: the file ends inside a feature"}),
    [](const testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace quarvel::test
