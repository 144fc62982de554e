/*
 * Checks which pen clause a road link is drawn with, given its class and its form of way. Two
 * tables of cases feed a single parameterised test that calls RoadPen directly, so covering
 * another road takes only another row. The last test goes through Conversion instead, where
 * SelectRoadStyle reads the feature record and leaves its result in the current style.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/conversion.h"
#include "mif/styles.h"
#include "support/test_host.h"

namespace quarvel {
namespace {

struct RoadStyleCase {
  std::string descriptiveTerm;
  std::string natureOfRoad;
  std::string pen;
};

// Test listings and failure messages show the road, not the case's bytes.
void PrintTo(const RoadStyleCase& c, std::ostream* os) {
  *os << '"' << c.descriptiveTerm << "\" / \"" << c.natureOfRoad << '"';
}

// Empty because the cases need no shared set-up; it only ties the parameter type to the suite name
// that both tables use.
class RoadStyleTest : public ::testing::TestWithParam<RoadStyleCase> {};

TEST_P(RoadStyleTest, ChoosesThePenOfTheClassAndFormOfWay) {
  EXPECT_EQ(RoadPen(GetParam().descriptiveTerm, GetParam().natureOfRoad), GetParam().pen);
}

// In these tables only the exact dual text can change a pen; an empty or unknown form of way gets
// the same pen as a single carriageway.
const std::string kSingle = "Single Carriageway";
const std::string kDual = "Dual Carriageway";

// The pens follow no single pattern, so each pair is spelled out. Dual lowers the first number for
// Motorway but raises it for Primary Route, Local Street changes its last number as well, and
// Pedestrianised Street and Alley keep one pen for both forms.
INSTANTIATE_TEST_SUITE_P(
    EveryRow, RoadStyleTest,
    ::testing::Values(
        RoadStyleCase{"Motorway", kSingle, "Pen (2,2,39423)"},
        RoadStyleCase{"Motorway", "", "Pen (2,2,39423)"},
        RoadStyleCase{"Motorway", kDual, "Pen (1,2,39423)"},
        RoadStyleCase{"Primary Route", kSingle, "Pen (1,2,39270)"},
        RoadStyleCase{"Primary Route", kDual, "Pen (2,2,39270)"},
        RoadStyleCase{"A Road", "", "Pen (1,2,16711833)"},
        RoadStyleCase{"A Road", kDual, "Pen (2,2,16711833)"},
        RoadStyleCase{"B Road", kSingle, "Pen (1,2,16750848)"},
        RoadStyleCase{"B Road", kDual, "Pen (2,2,16750848)"},
        RoadStyleCase{"Minor Road", kSingle, "Pen (1,2,16776960)"},
        RoadStyleCase{"Minor Road", kDual, "Pen (2,2,16776960)"},
        RoadStyleCase{"Local Street", kSingle, "Pen (1,2,16777215)"},
        RoadStyleCase{"Local Street", kDual, "Pen (2,2,6316128)"},
        RoadStyleCase{"Private Road - Publically Accessible", kSingle, "Pen (1,2,12632319)"},
        RoadStyleCase{"Private Road - Publically Accessible", kDual, "Pen (2,2,12632319)"},
        RoadStyleCase{"Private Road - Restricted Access", kSingle, "Pen (1,6,12632319)"},
        RoadStyleCase{"Private Road - Restricted Access", kDual, "Pen (2,6,12632319)"},
        RoadStyleCase{"Pedestrianised Street", kSingle, "Pen (1,6,10066329)"},
        RoadStyleCase{"Pedestrianised Street", kDual, "Pen (1,6,10066329)"},
        RoadStyleCase{"Alley", kSingle, "Pen (1,6,10066329)"},
        RoadStyleCase{"Alley", kDual, "Pen (1,6,10066329)"}));

// Whole, case-sensitive comparisons: near misses keep the default pen.
INSTANTIATE_TEST_SUITE_P(
    NearMisses, RoadStyleTest,
    ::testing::Values(RoadStyleCase{"", kDual, "Pen (1,2,0)"},
                      RoadStyleCase{"Roundabout", kSingle, "Pen (1,2,0)"},
                      RoadStyleCase{"a road", kSingle, "Pen (1,2,0)"},
                      RoadStyleCase{"A Road ", kDual, "Pen (1,2,0)"},
                      RoadStyleCase{"Motorway", "dual carriageway", "Pen (2,2,39423)"},
                      RoadStyleCase{"B Road", "Dual Carriageway ", "Pen (1,2,16750848)"},
                      RoadStyleCase{"Local Street", "Slip Road", "Pen (1,2,16777215)"}));

// The conversion's pen is the link's own: a pen left from an earlier link does not carry over.
TEST(RoadStyleTest, EachLinkGetsItsOwnPen) {
  test::RecordingHost host;
  Conversion conversion(host);
  // No row of the tables yields this pen, so the first check passes only if SelectRoadStyle really
  // replaces it.
  conversion.CurrentStyle.penClause = "Pen (9,9,9)";
  // The form of way is not set here, and the tables give Alley the same pen for single and dual.
  conversion.FeatureRecord.descriptiveTerm = "Alley";
  conversion.SelectRoadStyle();
  EXPECT_EQ(conversion.CurrentStyle.penClause, "Pen (1,6,10066329)");
  // Not a class in the tables, so the default pen is expected. If an unknown class left the clause
  // untouched, Alley's pen would still be there.
  conversion.FeatureRecord.descriptiveTerm = "Footpath";
  conversion.SelectRoadStyle();
  EXPECT_EQ(conversion.CurrentStyle.penClause, "Pen (1,2,0)");
}

}  // namespace
}  // namespace quarvel
