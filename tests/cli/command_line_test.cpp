// quarvel-cli's usage, statistics and exit statuses.
#include <gtest/gtest.h>

#include <string>

#include "support/cli_run.h"
#include "support/test_host.h"

namespace quarvel::test {
namespace {

// Seven lines, as the departed member's two literals join into one; it yields one polygon and one
// departed member.
constexpr const char* kOneArea =
    "<osgb:FeatureCollection fid='x'>\n"
    "<osgb:topographicMember>\n"
    "<osgb:TopographicArea fid='osgb1000000000000001'>\n"
    "<gml:outerBoundaryIs><gml:coordinates>1,2 3,4 1,2</gml:coordinates></gml:outerBoundaryIs>\n"
    "</osgb:topographicMember>\n"
    "<osgb:departedMember><osgb:TopographicArea "
    "fid='osgb1000000000000077'/></osgb:departedMember>\n"
    "</osgb:FeatureCollection>\n";

TEST(CommandLineTest, PrintsTheStatisticsAndTheResultLineOfACompletedRun) {
  TempDir dir;
  WriteFile(dir / "b.gml", kOneArea);
  WriteFile(dir / "a.gml", kOneArea);
  const CliResult result =
      RunCli({"--departed-members", "--product", "topo", "--output-dir", dir.path().string(),
              (dir / "b.gml").string(), (dir / "a.gml").string()},
             dir.path());
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Two files of seven lines give 14 lines and two polygons. Both list the same departed TOID,
  // which is counted once.
  EXPECT_EQ(result.out,
            "Number of lines read: 14\n"
            "Polygon objects created: 2\n"
            "Line objects created: 0\n"
            "Point objects created: 0\n"
            "Text objects created: 0\n"
            "Cartographic symbols created: 0\n"
            "Departed members listed: 1\n"
            "Files closed - translation complete\n");
  // Standard error is no terminal here, so no progress line is drawn.
  EXPECT_EQ(result.err, "");
  // The list is named after a.gml although b.gml comes first on the command line.
  EXPECT_TRUE(std::filesystem::exists(dir / "a_dm.txt"));
}

TEST(CommandLineTest, UsesTheFirstFilesFolderWithoutAnOutputDirectory) {
  TempDir dir;
  WriteFile(dir / "tile.gml", kOneArea);
  const CliResult result = RunCli({(dir / "tile.gml").string()}, dir.path());
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // No product is named either, and the topography output is what appears.
  EXPECT_TRUE(std::filesystem::exists(dir / "tile_ta.mif"));
  // The statistics have a line for departed members only when the option asks for them.
  EXPECT_EQ(result.out.find("Departed members"), std::string::npos);
}

TEST(CommandLineTest, SaysAfterTheResultWhichProductAFileFoundEmptyHolds) {
  TempDir dir;
  WriteFile(dir / "a.gml", kOneArea);
  // The input holds only topography, so an ITN run finds nothing. That still exits with 0: the
  // result line goes to standard output and the hint about the product to standard error.
  const CliResult result = RunCli({"--product", "itn", (dir / "a.gml").string()}, dir.path());
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(result.out.ends_with("Error - no ITN objects found\n")) << result.out;
  EXPECT_EQ(result.err, "The first feature of " + (dir / "a.gml").string() +
                            " belongs to the Topography layer.\n");
}

TEST(CommandLineTest, ExitStatusTellsFailureFromBadUsage) {
  TempDir dir;
  WriteFile(dir / "cut.gml", "<osgb:FeatureCollection>\n<osgb:TopographicArea fid='osgb1'>\n");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string errStart;
  };
  // Status 2 stands for bad usage and 1 for a conversion that failed. The usage cases that name a
  // file use cut.gml, which fails with 1 when converted, so a 2 shows that the arguments were
  // rejected first.
  const Case cases[] = {
      {{"--output-dir", (dir / "missing").string(), (dir / "cut.gml").string()},
       2,
       "error: Output directory does not exist!"},
      {{"--product", "roads", (dir / "cut.gml").string()},
       2,
       "--product: 'roads' is not one of address, itn, topo"},
      {{"--charset", "latin1", (dir / "cut.gml").string()},
       2,
       "--charset: 'latin1' is not one of utf-8, windows-1252"},
      {{"--jobs", "0", (dir / "cut.gml").string()}, 2, "--jobs: must be 1 or more"},
      {{(dir / "none").string()}, 1, "error: Unable to continue processing GML file: "},
      {{}, 2, ""},
      {{"--product", "topo", (dir / "cut.gml").string()},
       1,
       "error: Unable to continue processing GML file: " + (dir / "cut.gml").string() +
           "\nLine 3: the file ends inside a feature"},
  };
  for (const Case& c : cases) {
    const CliResult result = RunCli(c.args, dir.path());
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    // Compares only the beginning, so an empty errStart accepts whatever is printed, as in the
    // case without arguments.
    EXPECT_EQ(result.err.substr(0, c.errStart.size()), c.errStart);
    if (c.exitCode != 0) {
      EXPECT_EQ(result.out.find("translation complete"), std::string::npos);
    }
  }
  const CliResult help = RunCli({"--help"}, dir.path());
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--departed-members"), std::string::npos);
  // The choices as a person reads them, and nothing a terminal would not print.
  EXPECT_NE(help.out.find("--product topo|address|itn"), std::string::npos) << help.out;
  // The help lists the choices in another order than the error messages above, which name utf-8
  // before windows-1252 and address before topo.
  EXPECT_NE(help.out.find("--charset windows-1252|utf-8"), std::string::npos) << help.out;
  for (const char c : help.out) {
    // The cast matters where char is signed: a byte of 128 or more would be negative there and
    // fail the comparison.
    EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 32) << static_cast<int>(c);
  }
  const CliResult version = RunCli({"--version"}, dir.path());
  EXPECT_EQ(version.exitCode, 0);
  // Checks only that the line starts with the program's name, so a new version number does not
  // break the test.
  EXPECT_EQ(version.out.rfind("quarvel-cli ", 0), 0U);
}

}  // namespace
}  // namespace quarvel::test
