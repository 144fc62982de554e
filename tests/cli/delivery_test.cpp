// A delivery as Ordnance Survey names and ships it: gzipped chunks named orderNumber-ngxxyy.gz,
// handed over one by one or as their folder.
#include <gtest/gtest.h>

#include <string>

#include "support/cli_run.h"
#include "support/gzip_data.h"
#include "support/test_host.h"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

// Sample files are read as plain text; a test that needs a .gz packs that text itself with
// GzipMembers.
std::string Real(const std::string& relative) {
  return ReadFile(SampleData("gml/real/" + relative));
}

// The program serves as its own yardstick: each chunk is first converted by a run of its own into
// one shared folder, and the joint runs must then leave the same names and bytes.
TEST(DeliveryTest, ChunksConvertToASetEachAsWhenConvertedAlone) {
  TempDir dir;
  const std::vector<std::pair<std::string, std::string>> chunks = {
      {"5436275-NS8080.gz", Real("stetl/osmm-topo-small.gml")},
      {"5436275-NS8082.gz", Real("lodgeant-osmm-viewer/TopographicAreaFeatures.xml")},
      {"5436275-NS8280.gz", Real("lodgeant-osmm-viewer/ValidFeatureCollection.xml")},
  };
  fs::create_directories(dir / "delivery");
  fs::create_directories(dir / "alone");
  for (const auto& [name, gml] : chunks) {
    WriteFile(dir / "delivery" / name, GzipMembers({gml}));
    const CliResult alone = RunCli(
        {"--output-dir", (dir / "alone").string(), (dir / "delivery" / name).string()}, dir.path());
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
  }
  const auto expected = DirectoryContents(dir / "alone");
  // Both sides of the later comparison come from the program, so one name is checked by hand:
  // 5436275-NS8082.gz must give the set 5436275-NS8082, without the .gz. Two empty listings would
  // otherwise compare equal.
  EXPECT_TRUE(fs::exists(dir / "alone" / "5436275-NS8082_ta.mif"));

  // The chunks named one by one, and their folder, give the same three sets.
  const std::vector<std::vector<std::string>> namings = {
      {(dir / "delivery" / chunks[2].first).string(), (dir / "delivery" / chunks[0].first).string(),
       (dir / "delivery" / chunks[1].first).string()},
      {(dir / "delivery").string()},
  };
  for (std::size_t i = 0; i < namings.size(); ++i) {
    // Each naming gets its own folder, out0 or out1, so files left by the first pass cannot make
    // the second one succeed.
    const fs::path out = dir / ("out" + std::to_string(i));
    fs::create_directories(out);
    std::vector<std::string> args = {"--jobs", "2", "--output-dir", out.string()};
    args.insert(args.end(), namings[i].begin(), namings[i].end());
    const CliResult run = RunCli(args, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(DirectoryContents(out), expected) << namings[i].front();
  }
}

TEST(DeliveryTest, RefusesTwoFilesOfOneSetWithNothingWritten) {
  TempDir dir;
  const std::string sample = Real("stetl/osmm-topo-small.gml");
  fs::create_directories(dir / "in");
  WriteFile(dir / "in" / "x.gml", sample);
  // The two names differ in extension, so both files can exist even where a file system ignores
  // case. Their sets, x and X, would differ in case alone and overwrite each other there.
  WriteFile(dir / "in" / "X.xml", sample);
  fs::create_directories(dir / "out");
  const CliResult run =
      RunCli({"--output-dir", (dir / "out").string(), (dir / "in").string()}, dir.path());
  EXPECT_EQ(run.exitCode, 2);
  // The exact text also fixes the order: x.gml is named first, although X comes before x in byte
  // order.
  EXPECT_EQ(run.err, "error: " + (dir / "in" / "x.gml").string() + " and " +
                         (dir / "in" / "X.xml").string() +
                         " would both write the layer set x: rename one, or use --merge\n");
  // This must be checked before the merge below, which writes into the same folder.
  EXPECT_TRUE(DirectoryContents(dir / "out").empty());
  // One merged set is what a merge writes, so the clash does not concern it.
  const CliResult merged =
      RunCli({"--output-dir", (dir / "out").string(), "--merge", "all", (dir / "in").string()},
             dir.path());
  EXPECT_EQ(merged.exitCode, 0) << merged.err;
}

TEST(DeliveryTest, SaysInItsOwnWordsThatALongNameIsKept) {
  TempDir dir;
  // The prefix has 8 characters and 30 more follow, so the set name is 38 long, past the limit of
  // 30.
  const std::string name = "5436275-" + std::string(30, 'N');
  WriteFile(dir / (name + ".gz"), GzipMembers({Real("stetl/osmm-topo-small.gml")}));
  const CliResult run = RunCli({(dir / (name + ".gz")).string()}, dir.path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err,
            "warning: layer set name longer than 30 characters, which MapInfo may cut on import; "
            "the name is kept: " +
                name + "\n");
  EXPECT_TRUE(fs::exists(dir / (name + "_ta.mif")));
}

}  // namespace
}  // namespace quarvel::test
