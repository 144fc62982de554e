// A feature that gives no usable coordinates keeps its row, and its object is MIF's "none":
// "Pline 0", "Pline 1", an empty "Point " or a region without an outer vertex would stop GDAL
// reading the layer there and drop every feature after it without a word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/conversion.h"
#include "support/ogr_readback.h"
#include "support/test_host.h"

namespace quarvel::test {
namespace {

// Feature turns a case into GML text, and the test writes three such features to one file, with
// the unusable one in the middle. The file is converted with the case's product, and the layer
// named by the suffix is then read back through GDAL. The feature that follows the bad one shows
// whether the reader got past it.
struct NoCoordinatesCase {
  const char* name;
  Product product;
  const char* layer;          // suffix of the layer file
  const char* featureBefore;  // the feature's lines up to its coordinates; %s is its TOID
  const char* coordinates;    // of an ordinary feature
  const char* missing;        // what the feature without usable coordinates has instead
  const char* featureAfter;   // the feature's lines after its coordinates
};

// Put before coordinates that are a single tuple, so that they stand in a point geometry as an
// ordinary point feature's do.
constexpr const char* kPointOf = "<gml:Point srsName='osgb:BNG'>\n";

// In a row, featureBefore must hold a "%s", and featureAfter must close the elements featureBefore
// opens: the area row opens outerBoundaryIs and LinearRing and closes both. An empty missing means
// no coordinates element at all, which differs from the area row's element with nothing in it and
// from a line's single vertex "1,2".
const NoCoordinatesCase kCases[] = {
    {"LineWithoutCoordinates", Product::Topo, "_tl",
     "<osgb:topographicMember>\n<osgb:TopographicLine fid='osgb%s'>\n"
     "<osgb:featureCode>10019</osgb:featureCode>\n",
     "<gml:coordinates>1,2 3,4</gml:coordinates>\n", "",
     "</osgb:TopographicLine>\n</osgb:topographicMember>\n"},
    {"LineOfOneVertex", Product::Topo, "_tl",
     "<osgb:topographicMember>\n<osgb:TopographicLine fid='osgb%s'>\n"
     "<osgb:featureCode>10019</osgb:featureCode>\n",
     "<gml:coordinates>1,2 3,4</gml:coordinates>\n", "<gml:coordinates>1,2</gml:coordinates>\n",
     "</osgb:TopographicLine>\n</osgb:topographicMember>\n"},
    {"AreaWithoutOuterVertex", Product::Topo, "_ta",
     "<osgb:topographicMember>\n<osgb:TopographicArea fid='osgb%s'>\n"
     "<osgb:featureCode>10021</osgb:featureCode>\n<gml:outerBoundaryIs>\n<gml:LinearRing>\n",
     "<gml:coordinates>0,0 0,1 1,1 0,0</gml:coordinates>\n",
     "<gml:coordinates></gml:coordinates>\n",
     "</gml:LinearRing>\n</gml:outerBoundaryIs>\n</osgb:TopographicArea>\n"
     "</osgb:topographicMember>\n"},
    {"PointWithoutCoordinates", Product::Topo, "_tp",
     "<osgb:topographicMember>\n<osgb:TopographicPoint fid='osgb%s'>\n"
     "<osgb:featureCode>10197</osgb:featureCode>\n",
     "<gml:coordinates>5,6</gml:coordinates>\n", "",
     "</osgb:TopographicPoint>\n</osgb:topographicMember>\n"},
    {"SymbolWithoutCoordinates", Product::Topo, "_cs",
     "<osgb:cartographicMember>\n<osgb:CartographicSymbol fid='osgb%s'>\n"
     "<osgb:featureCode>10091</osgb:featureCode>\n",
     "<gml:coordinates>5,6</gml:coordinates>\n", "",
     "</osgb:CartographicSymbol>\n</osgb:cartographicMember>\n"},
    {"AddressWithoutCoordinates", Product::Address, "_ad",
     "<osgb:addressPointMember>\n<osgb:AddressPoint fid='osgb%s'>\n"
     "<osgb:version>1</osgb:version>\n",
     "<gml:coordinates>5,6</gml:coordinates>\n", "",
     "</osgb:AddressPoint>\n</osgb:addressPointMember>\n"},
    {"RoadLinkOfOneVertex", Product::ITN, "_itnrl",
     "<osgb:networkMember>\n<osgb:RoadLink fid='osgb%s'>\n"
     "<osgb:descriptiveTerm>A Road</osgb:descriptiveTerm>\n",
     "<gml:coordinates>1,2 3,4</gml:coordinates>\n", "<gml:coordinates>1,2</gml:coordinates>\n",
     "</osgb:RoadLink>\n</osgb:networkMember>\n"},
    {"RoadNodeWithoutCoordinates", Product::ITN, "_itnrn",
     "<osgb:networkMember>\n<osgb:RoadNode fid='osgb%s'>\n<osgb:version>1</osgb:version>\n",
     "<gml:coordinates>5,6</gml:coordinates>\n", "", "</osgb:RoadNode>\n</osgb:networkMember>\n"},
};

// With usable false, the feature differs from an ordinary one in its coordinates alone, so a
// failure can be laid to them.
std::string Feature(const NoCoordinatesCase& c, const std::string& toid, bool usable) {
  std::string before = c.featureBefore;
  before.replace(before.find("%s"), 2, toid);
  // The blank between tuples tells a line or ring from a point: "1,2 3,4" has one and gets no
  // wrapper, "5,6" has none and gets kPointOf. The ordinary coordinates are looked at even when
  // the missing ones are written, because "1,2" of a one-vertex line would otherwise pass for a
  // point.
  const std::string_view point =
      std::string_view(c.coordinates).find(' ') == std::string_view::npos ? kPointOf : "";
  const std::string coordinates = usable ? c.coordinates : c.missing;
  // Without coordinates the point's opening tag is left out too, so the feature has no geometry
  // element whatever.
  return before + (coordinates.empty() ? "" : std::string(point) + coordinates) + c.featureAfter;
}

class NoCoordinates : public testing::TestWithParam<NoCoordinatesCase> {};

TEST_P(NoCoordinates, LayerReadsBackWholeWithEveryFeatureAfterIt) {
  const NoCoordinatesCase& c = GetParam();
  const std::vector<std::string> toids = {"1000000000000001", "1000000000000002",
                                          "1000000000000003"};
  TempDir dir;
  WriteFile(dir / "f.gml", "<?xml version='1.0' encoding='UTF-8'?>\n<osgb:FeatureCollection>\n" +
                               Feature(c, toids[0], true) + Feature(c, toids[1], false) +
                               Feature(c, toids[2], true) + "</osgb:FeatureCollection>\n");
  RecordingHost host;
  const RunOutcome outcome = Convert(host, {dir / "f.gml"}, dir.path(), c.product);
  // Stops here when the run failed, as the layer files read below may then not exist.
  ASSERT_TRUE(outcome.completed) << outcome.failureCause;

  const std::string mif = ReadFile(dir / (std::string("f") + c.layer + ".mif"));
  // The line ends on both sides make "none" a whole line of its own, so the word inside some other
  // text does not count.
  EXPECT_NE(mif.find("\r\nnone\r\n"), std::string::npos) << mif;
  const OgrReport report = ReadBackWithOgr(dir / (std::string("f") + c.layer + ".mif"));
  ASSERT_EQ(report.status, 0) << report.text;
  EXPECT_FALSE(report.HasComplaint()) << report.text;
  EXPECT_EQ(report.FeatureCount(), 3);
  EXPECT_EQ(report.ListedFeatures(), 3) << report.text;
  // The values are compared in order, so the middle feature must keep its own row between its
  // neighbours, not merely leave three rows behind.
  EXPECT_EQ(report.FieldValues("TOID"), toids);
}

// The case's name becomes the end of the test's name, as in
// Objects/NoCoordinates.LayerReadsBackWholeWithEveryFeatureAfterIt/LineOfOneVertex. GoogleTest
// takes just letters, digits and underscores there, and no name twice.
INSTANTIATE_TEST_SUITE_P(Objects, NoCoordinates, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<NoCoordinatesCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace quarvel::test
