// quarvel-cli --jobs: several files at once, with the outputs, messages, statistics and exit
// status of a serial run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/file_list.h"
#include "support/cli_run.h"
#include "support/gzip_data.h"
#include "support/test_host.h"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

const std::string kEmptyCollection =
    "<?xml version='1.0'?>\n<osgb:FeatureCollection>\n</osgb:FeatureCollection>\n";

std::string Real(const std::string& relative) {
  return ReadFile(SampleData("gml/real/" + relative));
}

// Writes the inputs under dir/in and returns their paths in the order given.
std::vector<std::string> WriteInputs(
    const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<std::string> paths;
  for (const auto& [name, text] : files) {
    const fs::path path = dir / "in" / name;
    fs::create_directories(path.parent_path());
    WriteFile(path, text);
    paths.push_back(path.string());
  }
  return paths;
}

std::string Statistics(const RunCounters& stats, const std::string& resultText) {
  return "Number of lines read: " + std::to_string(stats.linesRead) +
         "\nPolygon objects created: " + std::to_string(stats.polygonObjects) +
         "\nLine objects created: " + std::to_string(stats.lineObjects) +
         "\nPoint objects created: " + std::to_string(stats.pointObjects) +
         "\nText objects created: " + std::to_string(stats.textObjects) +
         "\nCartographic symbols created: " + std::to_string(stats.symbolObjects) +
         "\nDeparted members listed: " + std::to_string(stats.departedMembers) + "\n" + resultText +
         "\n";
}

// Runs the same list with 1 job and with more, each into a fresh output directory (holding
// the files of before), and expects the same of every run.
void ExpectSameAsOneJob(const TempDir& dir, const std::vector<std::string>& inputs,
                        const std::vector<std::string>& options,
                        const std::vector<std::pair<std::string, std::string>>& before,
                        CliResult* serial) {
  std::vector<std::pair<std::string, std::string>> serialFiles;
  for (const int jobs : {1, 2, 3, 8}) {
    SCOPED_TRACE("--jobs " + std::to_string(jobs));
    const fs::path out = dir / ("out" + std::to_string(jobs));
    fs::create_directories(out);
    for (const auto& [name, text] : before) WriteFile(out / name, text);
    std::vector<std::string> args = options;
    args.insert(args.end(), {"--jobs", std::to_string(jobs), "--output-dir", out.string()});
    args.insert(args.end(), inputs.begin(), inputs.end());
    const CliResult result = RunCli(args, dir.path());
    if (jobs == 1) {
      *serial = result;
      serialFiles = DirectoryContents(out);
      continue;
    }
    EXPECT_EQ(result.exitCode, serial->exitCode);
    EXPECT_EQ(result.out, serial->out);
    EXPECT_EQ(result.err, serial->err);
    EXPECT_EQ(DirectoryContents(out), serialFiles);
  }
}

TEST(JobsTest, ConvertsSeveralTopographyFilesAsOneJobDoes) {
  TempDir dir;
  const std::string sample = ReadFile(fs::path(QUARVEL_FIXTURES).parent_path().parent_path() /
                                      "examples" / "topography-sample.gml");
  const std::string small = Real("stetl/osmm-topo-small.gml");
  const std::vector<std::string> inputs = WriteInputs(
      dir, {
               {"a-osmm-topo-small.gml", small},
               {"b-areas.xml", Real("lodgeant-osmm-viewer/TopographicAreaFeatures.xml")},
               {"c-valid.xml", Real("lodgeant-osmm-viewer/ValidFeatureCollection.xml")},
               {"d-bom.gml", Real("gdal-autotest/bom.gml")},
               {"e-packed.gml.gz", GzipMembers(SplitInto(small, 3))},
               {"sub/tile-small.gml", small},
               {"tile.gml", sample},
               // Two warnings, to be printed in list order.
               {"f-" + std::string(40, 'x') + ".gml", sample},
               {"g-" + std::string(40, 'y') + ".gml", kEmptyCollection},
               {"h-sample.gml", sample},
           });
  CliResult serial;
  ExpectSameAsOneJob(dir, inputs, {"--product", "topo", "--departed-members"}, {}, &serial);
  EXPECT_EQ(serial.exitCode, 0) << serial.err;

  // One job gives what the engine's own serial run gives.
  std::vector<std::string> sorted = inputs;
  SortFileList(sorted);
  RecordingHost host;
  Conversion conversion(host);
  fs::create_directories(dir / "engine");
  const RunOutcome outcome = Convert(host, std::vector<fs::path>(sorted.begin(), sorted.end()),
                                     dir / "engine", Product::Topo, true, &conversion);
  ASSERT_TRUE(outcome.completed);
  EXPECT_EQ(serial.out, Statistics(conversion.Stats(), outcome.resultText));
  EXPECT_EQ(DirectoryContents(dir / "engine"), DirectoryContents(dir / "out1"));
  EXPECT_EQ(ReadFile(dir / "out1" / "tile_ta.mid"), ReadFile(dir / "engine" / "tile_ta.mid"));
  const std::string warning = "warning: layer set name longer than 30 characters";
  const std::size_t first = serial.err.find(warning);
  ASSERT_NE(first, std::string::npos) << serial.err;
  EXPECT_NE(serial.err.find(warning, first + 1), std::string::npos) << serial.err;
}

TEST(JobsTest, ConvertsTheRoadNetworkSamplesAsOneJobDoes) {
  TempDir dir;
  // The samples whose end line stands on a line of its own (the others end the run).
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string name :
       {"os-itn-heavitree-road-denmark-road.xml", "os-itn-lake-road-spicer-street.xml",
        "os-itn-preston-street-frog-street.xml", "os-itn-wickham-direction-error.xml",
        "sampleitndata.xml"}) {
    files.emplace_back(name, Real("engaric-graphhopper/" + name));
  }
  ASSERT_GE(files.size(), 2U);
  CliResult serial;
  ExpectSameAsOneJob(dir, WriteInputs(dir, files), {"--product", "itn"}, {}, &serial);
  EXPECT_EQ(serial.exitCode, 0) << serial.err;
}

TEST(JobsTest, AFailureInTheMiddleEndsTheRunAsInASerialRun) {
  TempDir dir;
  std::string cut = Real("stetl/osmm-topo-small.gml");
  cut.resize(cut.rfind("</osgb:FeatureCollection>"));
  // b fails at its very end, long after c, a small file after it, could have finished.
  const std::vector<std::string> inputs =
      WriteInputs(dir, {
                           {"a.gml", kEmptyCollection},
                           {"b.gml", cut},
                           {"c.gml", kEmptyCollection},
                           {"d.gml.gz", GzipMembers({kEmptyCollection})},
                       });
  // Outputs of an earlier run of c stay as they were: the serial run never reaches c.
  CliResult serial;
  ExpectSameAsOneJob(dir, inputs, {"--product", "topo"}, {{"c_ta.mif", "old"}}, &serial);
  EXPECT_EQ(serial.exitCode, 1);
  EXPECT_EQ(serial.out, "");
  EXPECT_NE(serial.err.find("Unable to continue processing GML file: " + inputs[1]),
            std::string::npos)
      << serial.err;
  EXPECT_EQ(ReadFile(dir / "out2" / "c_ta.mif"), "old");
  EXPECT_FALSE(fs::exists(dir / "out2" / "c_ta.mid"));
  EXPECT_FALSE(fs::exists(dir / "out2" / "d_ta.mif"));
  // The file that failed leaves no layer file, as in the serial run.
  EXPECT_FALSE(fs::exists(dir / "out2" / "b_ta.mif"));
  EXPECT_FALSE(fs::exists(dir / "out2" / "b_ta.mif.part"));
}

}  // namespace
}  // namespace quarvel::test
