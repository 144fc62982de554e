#include <gtest/gtest.h>

#include <string>

#include "engine/conversion.h"
#include "support/ogr_readback.h"
#include "support/test_host.h"

namespace quarvel {
namespace {

// Raw delivery layout with CR LF line ends and tab-indented lines; every one of the 26
// elements filled, an organisation longer than its column, a department holding a comma, a
// point with only a locality and two themes, and one without coordinates.
TEST(AddressPointTest, FixtureGivesTheHandWrittenFiles) {
  test::TempDir out;
  test::RecordingHost host;
  Conversion conversion(host);
  const RunOutcome outcome = test::Convert(host, {test::Fixture("address_itn/address.gml")},
                                           out.path(), Product::Address, false, &conversion);
  ASSERT_TRUE(outcome.completed) << outcome.failureCause;
  test::ExpectSameFiles(test::Fixture("address_itn/address.expected"), out.path());
  EXPECT_EQ(conversion.Stats().pointObjects, 3);
  EXPECT_EQ(conversion.Stats().coordinatePairs, 2);
}

TEST(AddressPointTest, GdalReadsEveryPointAndTheFullValuesBack) {
  test::TempDir out;
  test::RecordingHost host;
  // The fixture's last point has no coordinates: its object is "none", which GDAL reads.
  ASSERT_TRUE(
      test::Convert(host, {test::Fixture("address_itn/address.gml")}, out.path(), Product::Address)
          .completed);
  const test::OgrReport report = test::ReadBackWithOgr(out / "address_ad.mif");
  ASSERT_EQ(report.status, 0) << report.text;
  EXPECT_FALSE(report.HasComplaint()) << report.text;
  EXPECT_EQ(report.FeatureCount(), 3);
  EXPECT_EQ(report.ListedFeatures(), 3);
  const auto organisations = report.FieldValues("Organisation");
  ASSERT_EQ(organisations.size(), 3u);
  EXPECT_EQ(organisations[0].size(), 118u) << "a value longer than its column reads back whole";
  EXPECT_EQ(report.FieldValues("Department")[0], "ESTATES, NORTH");
  EXPECT_EQ(report.FieldValues("DependentLocality")[1], "ST THOMAS");
}

// A count that does not convert stops the run with the element named; the point before it
// stays written.
TEST(AddressPointTest, ANumberThatDoesNotConvertFailsTheRunAndLeavesNoSet) {
  struct Case {
    std::string element;
    std::string cause;
  } cases[] = {
      {"<osgb:multipleOccupancyCount>two</osgb:multipleOccupancyCount>",
       "Line 13: 'two' is not a whole number (osgb:multipleOccupancyCount)"},
      {"<osgb:version>", "Line 13: '' is not a whole number (osgb:version)"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    test::RecordingHost host;
    const auto input = dir / "bad.gml";
    test::WriteFile(input,
                    "<osgb:FeatureCollection>\r\n"
                    "<osgb:addressPointMember>\r\n"
                    "<osgb:AddressPoint fid='osgb1000002069775781'>\r\n"
                    "<osgb:version>2</osgb:version>\r\n"
                    "<osgb:point>\r\n"
                    "<gml:Point srsName='osgb:BNG'>\r\n"
                    "<gml:coordinates>292055.00,92663.00</gml:coordinates>\r\n"
                    "</gml:Point>\r\n"
                    "</osgb:point>\r\n"
                    "</osgb:addressPointMember>\r\n"
                    "<osgb:addressPointMember>\r\n"
                    "<osgb:AddressPoint fid='osgb1000002069775782'>\r\n" +
                        c.element +
                        "\r\n"
                        "</osgb:addressPointMember>\r\n"
                        "</osgb:FeatureCollection>\r\n");
    const RunOutcome outcome = test::Convert(host, {input}, dir.path(), Product::Address);
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(outcome.failureCause, c.cause);
    // The rows before the fault go with the file's set, which is not left to look complete.
    EXPECT_FALSE(std::filesystem::exists(dir / "bad_ad.mid"));
    EXPECT_FALSE(std::filesystem::exists(dir / "bad_ad.mid.part"));
  }
}

}  // namespace
}  // namespace quarvel
