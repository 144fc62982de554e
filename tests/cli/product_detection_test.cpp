// quarvel-cli without --product: each file's product is told from its first feature.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/test_host.h"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

// A departed member stands ahead of the address point, so telling the product means passing over
// it to the first real feature.
const std::string kAddressFile =
    "<?xml version='1.0' encoding='UTF-8'?>\n<osgb:FeatureCollection fid='fc'>\n"
    "<osgb:departedMember><osgb:DepartedFeature fid='osgb9'/></osgb:departedMember>\n"
    "<osgb:addressPointMember>\n<osgb:AddressPoint fid='osgb1000002'>\n"
    "<osgb:version>1</osgb:version>\n<osgb:position>\n<gml:Point>\n"
    "<gml:coordinates>437268.00,115541.00</gml:coordinates>\n</gml:Point>\n</osgb:position>\n"
    "</osgb:AddressPoint>\n</osgb:addressPointMember>\n"
    "</osgb:FeatureCollection>\n";

// The stem of name reappears in firstOutput, as topo.gml gives topo_ta.mif, so the two must be
// changed together. The product field is the value handed to --product.
struct Sample {
  std::string name;
  std::string text;
  std::string product;
  std::string firstOutput;  // a file only that product writes
};

// Topography must stay first: the tests below that need one ordinary file take Samples()[0] and
// look for its _ta layer.
std::vector<Sample> Samples() {
  return {
      {"topo.gml",
       ReadFile(fs::path(QUARVEL_FIXTURES).parent_path().parent_path() / "examples" /
                "topography-sample.gml"),
       "topo", "topo_ta.mif"},
      {"address.gml", kAddressFile, "address", "address_ad.mif"},
      {"itn.xml",
       ReadFile(SampleData("gml/real/engaric-graphhopper/os-itn-heavitree-road-denmark-road.xml")),
       "itn", "itn_itnrl.mif"},
  };
}

// The same input file is converted twice, once with the product left out and once with it named,
// and the two runs must agree in exit status, both output streams and files.
TEST(ProductDetectionCliTest, EachFileConvertsAsWithItsProductNamed) {
  for (const Sample& sample : Samples()) {
    SCOPED_TRACE(sample.name);
    TempDir dir;
    WriteFile(dir / sample.name, sample.text);
    fs::create_directories(dir / "told");
    fs::create_directories(dir / "named");
    const std::string input = (dir / sample.name).string();
    const CliResult told =
        RunCli({"--departed-members", "--output-dir", (dir / "told").string(), input}, dir.path());
    const CliResult named = RunCli({"--departed-members", "--product", sample.product,
                                    "--output-dir", (dir / "named").string(), input},
                                   dir.path());
    EXPECT_EQ(told.exitCode, named.exitCode);
    EXPECT_EQ(told.out, named.out);
    EXPECT_EQ(told.err, named.err);
    // Two runs that failed alike would pass the comparisons around this one, so a layer of the
    // right product must really be there.
    EXPECT_TRUE(fs::exists(dir / "told" / sample.firstOutput));
    EXPECT_EQ(DirectoryContents(dir / "told"), DirectoryContents(dir / "named"));
  }
}

TEST(ProductDetectionCliTest, FilesOfSeveralProductsConvertInOneRun) {
  TempDir dir;
  std::vector<std::string> args = {"--output-dir", (dir / "out").string()};
  fs::create_directories(dir / "out");
  for (const Sample& sample : Samples()) {
    WriteFile(dir / sample.name, sample.text);
    args.push_back((dir / sample.name).string());
  }
  const CliResult result = RunCli(args, dir.path());
  for (const Sample& sample : Samples()) {
    EXPECT_TRUE(fs::exists(dir / "out" / sample.firstOutput)) << sample.name;
  }
  // A product told for one file must not carry over to another: address.gml read as topography
  // would leave address_ta.mif, and topo.gml read as addresses topo_ad.mif.
  EXPECT_FALSE(fs::exists(dir / "out" / "address_ta.mif"));
  EXPECT_FALSE(fs::exists(dir / "out" / "topo_ad.mif"));
  EXPECT_FALSE(fs::exists(dir / "out" / "itn_ta.mif"));
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Just the closing line is compared; the counts printed before it depend on the samples.
  EXPECT_TRUE(result.out.ends_with("Files closed - translation complete\n")) << result.out;
}

TEST(ProductDetectionCliTest, AFileWithoutAFeatureIsAUsageErrorBeforeAnyFileConverts) {
  TempDir dir;
  // The convertible file is listed first on purpose: if products were told one file at a time
  // during the run, a.gml would already have left layers when b.gml was refused.
  WriteFile(dir / "a.gml", Samples()[0].text);
  WriteFile(dir / "b.gml",
            "<osgb:FeatureCollection>\n<osgb:departedMember>\n</osgb:FeatureCollection>\n");
  fs::create_directories(dir / "out");
  const CliResult result = RunCli(
      {"--output-dir", (dir / "out").string(), (dir / "a.gml").string(), (dir / "b.gml").string()},
      dir.path());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find((dir / "b.gml").string()), std::string::npos) << result.err;
  // The message has to name the option that settles the product by hand, as well as the file
  // concerned.
  EXPECT_NE(result.err.find("--product"), std::string::npos) << result.err;
  // is_empty counts folders as well as files, so a working folder left behind would fail here too.
  EXPECT_TRUE(fs::is_empty(dir / "out"));
}

// A file that cannot be opened is treated differently from one that opens but holds no feature: it
// is no usage error with status 2, but ends the run with status 1 when its turn comes.
TEST(ProductDetectionCliTest, AnUnreadableFileFailsInTheRunAsWithItsProductNamed) {
  TempDir dir;
  WriteFile(dir / "a.gml", Samples()[0].text);
  // b.gml is never written, so opening it must fail.
  const std::string missing = (dir / "b.gml").string();
  fs::create_directories(dir / "out");
  const CliResult result = RunCli(
      {"--output-dir", (dir / "out").string(), (dir / "a.gml").string(), missing}, dir.path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("Unable to continue processing GML file: " + missing +
                            "\ncannot open " + missing),
            std::string::npos)
      << result.err;
  // The failure does not undo earlier work: a.gml comes before the missing file and keeps its
  // layers.
  EXPECT_TRUE(fs::exists(dir / "out" / "a_ta.mif"));
}

}  // namespace
}  // namespace quarvel::test
