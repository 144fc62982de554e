#include <gtest/gtest.h>

#include <filesystem>

#include "engine/conversion.h"
#include "support/test_host.h"

namespace quarvel {
namespace {

// Every real Topography sample completes, or ends with the run's message; never a crash.
TEST(RealSamplesSmokeTest, EveryTopographySampleEndsCleanly) {
  const char* samples[] = {
      "gml/real/stetl/osmm-topo-small.gml",
      "gml/real/gdal-autotest/bom.gml",
      "gml/real/lodgeant-osmm-viewer/InvalidFeatureXML.xml",
      "gml/real/lodgeant-osmm-viewer/TopographicAreaFeatures.xml",
      "gml/real/lodgeant-osmm-viewer/ValidFeatureCollection.xml",
  };
  for (const char* sample : samples) {
    const auto input = test::SampleData(sample);
    ASSERT_TRUE(std::filesystem::exists(input)) << "missing sample " << input;
    test::TempDir out;
    test::RecordingHost host;
    const RunOutcome outcome = test::Convert(host, {input}, out.path());
    if (!outcome.completed) {
      ASSERT_FALSE(host.messages.empty()) << sample;
      EXPECT_EQ(host.messages.back().text.rfind("Unable to continue processing GML file: ", 0), 0U)
          << sample;
    }
    // A failed sample leaves no layer file; a completed one its whole set.
    EXPECT_EQ(std::filesystem::exists(out / (input.stem().string() + "_ta.mif")), outcome.completed)
        << sample;
  }
}

}  // namespace
}  // namespace quarvel
