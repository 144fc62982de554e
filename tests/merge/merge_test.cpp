// A delivery merged into one layer set: each TOID once, the occurrence of the highest version
// (on equal versions the first in file order) standing where it stands in file order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/conversion.h"
#include "merge/feature_survey.h"
#include "merge/merge_index.h"
#include "merge/merge_run.h"
#include "parallel/part_scanner.h"
#include "support/area_gml.h"
#include "support/cli_run.h"
#include "support/ogr_readback.h"
#include "support/test_host.h"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

// The TOID and the x of every area of a merged _ta layer, in order.
std::vector<std::string> WrittenAreas(const fs::path& dir, const std::string& name) {
  const std::string mid = ReadFile(dir / (name + "_ta.mid"));
  const std::string mif = ReadFile(dir / (name + "_ta.mif"));
  std::vector<std::string> xs;
  for (std::size_t at = mif.find("Region 1\r\n"); at != std::string::npos;
       at = mif.find("Region 1\r\n", at + 1)) {
    const std::size_t vertex = mif.find("\r\n", at + 10) + 2;  // after the count line
    xs.push_back(mif.substr(vertex, mif.find(' ', vertex) - vertex));
  }
  std::vector<std::string> areas;
  std::size_t row = 0;
  for (std::size_t at = 0; at < mid.size(); at = mid.find("\r\n", at) + 2, ++row) {
    areas.push_back(mid.substr(at, 16) + "@" + (row < xs.size() ? xs[row] : "?"));
  }
  return areas;
}

struct MergeRun {
  RunOutcome outcome;
  RunCounters stats;
  std::vector<RecordedMessage> messages;
};

MergeRun Merge(const std::vector<fs::path>& files, const fs::path& out, unsigned workers = 1,
               bool departedMembers = false) {
  RecordingHost host;
  Conversion conversion(host);
  RunSettings& run = conversion.Settings;
  for (const fs::path& file : files) run.files.push_back(file.string());
  run.outputDirectory = out.string();
  run.product = Product::Topo;
  run.departedMembers = departedMembers;
  // Small parts, so that the files are cut many times.
  const std::unique_ptr<PartScanner> parts = PartScannerFor(workers, 1024);
  run.scanStrategy = parts.get();
  MergePlan plan;
  PrepareMerge(run, "set", workers, plan);
  MergeRun result;
  result.outcome = conversion.ConvertFiles();
  result.stats = conversion.Stats();
  result.messages = host.messages;
  return result;
}

const std::string kA = "1000000000000001";
const std::string kB = "1000000000000002";
const std::string kC = "1000000000000003";

struct MergeCase {
  const char* name;
  std::vector<std::vector<Area>> chunks;
  std::vector<std::string> written;  // TOID@x in order
  std::int64_t dropped;
};

class MergeCases : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeCases, EachToidOnceWhereItsKeptOccurrenceStands) {
  const MergeCase& c = GetParam();
  for (unsigned workers : {1U, 2U}) {
    SCOPED_TRACE(std::to_string(workers) + " cores");
    TempDir dir;
    std::vector<fs::path> files;
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
      files.push_back(dir / ("chunk" + std::to_string(i) + ".gml"));
      WriteFile(files.back(), AreaDelivery(c.chunks[i]));
    }
    const MergeRun run = Merge(files, dir.path(), workers);
    ASSERT_TRUE(run.outcome.completed) << run.outcome.failureCause;
    EXPECT_EQ(WrittenAreas(dir.path(), "set"), c.written);
    EXPECT_EQ(run.stats.duplicatesDropped, c.dropped);
    EXPECT_EQ(run.stats.polygonObjects, static_cast<std::int64_t>(c.written.size()));
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
      EXPECT_FALSE(fs::exists(dir / ("chunk" + std::to_string(i) + "_ta.mif")));
    }
    EXPECT_FALSE(fs::exists(dir / "set_ta.mif.part"));

    // The command line's way, the files converted side by side in memory or into staging
    // folders and appended, writes the same set.
    for (const std::uintmax_t inMemory : {std::uintmax_t{1} << 20, std::uintmax_t{0}}) {
      SCOPED_TRACE(inMemory == 0 ? "staged on disk" : "staged in memory");
      const fs::path batch = dir / ("batch" + std::to_string(inMemory));
      fs::create_directory(batch);
      MergeSettings settings;
      for (const fs::path& file : files) settings.files.push_back(file.string());
      settings.outputDirectory = batch.string();
      settings.name = "set";
      settings.jobs = workers;
      settings.inMemoryBytes = inMemory;
      RecordingHost host;
      const BatchOutcome outcome = RunMerge(settings, host);
      ASSERT_TRUE(outcome.run.completed) << outcome.run.failureCause;
      EXPECT_EQ(outcome.stats.duplicatesDropped, c.dropped);
      for (const auto& [name, bytes] : DirectoryContents(batch)) {
        EXPECT_EQ(ReadFile(dir / name), bytes) << name;
      }
      EXPECT_EQ(DirectoryContents(batch).size(), 15u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Merge, MergeCases,
    testing::Values(MergeCase{"RepeatOfEqualVersion",
                              {{{kA, 1, 1}, {kB, 1, 2}}, {{kB, 1, 22}, {kC, 1, 3}}},
                              {kA + "@1", kB + "@2", kC + "@3"},
                              1},
                    MergeCase{"LaterHigherVersion",
                              {{{kA, 1, 1}, {kB, 1, 2}}, {{kC, 1, 3}, {kB, 2, 22}}},
                              {kA + "@1", kC + "@3", kB + "@22"},
                              1},
                    MergeCase{"EarlierHigherVersion",
                              {{{kB, 3, 2}, {kA, 1, 1}}, {{kB, 2, 22}}, {{kB, 3, 222}}},
                              {kB + "@2", kA + "@1"},
                              2},
                    MergeCase{"RepeatWithinOneFile",
                              {{{kA, 1, 1}, {kB, 1, 2}, {kA, 1, 11}, {kB, 2, 22}}},
                              {kA + "@1", kB + "@22"},
                              2},
                    // Settled as the files are converted, and merged again after a survey.
                    MergeCase{"RepeatOfEqualVersionTwoFilesLater",
                              {{{kA, 1, 1}}, {{kB, 1, 2}}, {{kA, 1, 11}, {kC, 1, 3}}},
                              {kA + "@1", kB + "@2", kC + "@3"},
                              1},
                    MergeCase{"HigherVersionTwoFilesLater",
                              {{{kA, 1, 1}}, {{kB, 1, 2}}, {{kA, 2, 11}, {kC, 1, 3}}},
                              {kB + "@2", kA + "@11", kC + "@3"},
                              1},
                    MergeCase{"NoRepeat", {{{kA, 1, 1}}, {{kB, 1, 2}}}, {kA + "@1", kB + "@2"}, 0}),
    [](const testing::TestParamInfo<MergeCase>& p) { return std::string(p.param.name); });

// A feature that writes more to one file than a ledger's piece holds (its ring's vertices, over
// 16 MB) is noted as several pieces: dropped, all of them go; kept, all of them stay, and the
// features after it stand where they stood. The one pass writes what the window's way writes.
TEST(Merge, AFeatureLongerThanAPieceIsDroppedOrKeptWhole) {
  TempDir dir;
  std::string ring;
  constexpr int kVertices = 1100000;
  ring.reserve(kVertices * 16);
  for (int i = 0; i < kVertices; ++i) ring += std::to_string(100000 + i) + ",123456.5 ";
  ring += "100000,123456.5";
  auto bigArea = [&](int version) {
    return "<osgb:topographicMember>\n<osgb:TopographicArea fid='osgb" + kB +
           "'>\n<osgb:featureCode>10021</osgb:featureCode>\n<osgb:version>" +
           std::to_string(version) +
           "</osgb:version>\n<osgb:descriptiveGroup>Building</osgb:descriptiveGroup>\n"
           "<gml:outerBoundaryIs>\n<gml:LinearRing>\n<gml:coordinates>" +
           ring +
           "</gml:coordinates>\n</gml:LinearRing>\n</gml:outerBoundaryIs>\n"
           "</osgb:TopographicArea>\n</osgb:topographicMember>\n";
  };
  // Each file: a small area, the large one, another small area.
  auto delivery = [&](const std::string& before, int version, const std::string& after, int x) {
    std::string text = AreaDelivery({{before, 1, x}, {after, 1, x + 1}});
    const std::size_t second = text.find("<osgb:topographicMember>", text.find("fid='osgb"));
    return text.insert(second, bigArea(version));
  };
  const std::vector<fs::path> files = {dir / "a.gml", dir / "b.gml", dir / "c.gml"};
  WriteFile(files[0], delivery(kA, 1, "1000000000000004", 1));
  WriteFile(files[1], delivery("1000000000000005", 2, "1000000000000006", 3));  // outranks a's
  WriteFile(files[2], delivery(kC, 2, "1000000000000007", 5));                  // equal to b's
  const MergeRun window = Merge(files, dir.path());
  ASSERT_TRUE(window.outcome.completed) << window.outcome.failureCause;
  ASSERT_EQ(window.stats.duplicatesDropped, 2);
  ASSERT_GT(fs::file_size(dir / "set_ta.mif"), std::size_t{16} << 20);
  MergeSettings settings;
  for (const fs::path& file : files) settings.files.push_back(file.string());
  settings.outputDirectory = (dir / "batch").string();
  fs::create_directory(dir / "batch");
  settings.name = "set";
  settings.inMemoryBytes = 0;  // staged on disk
  RecordingHost host;
  const BatchOutcome outcome = RunMerge(settings, host);
  ASSERT_TRUE(outcome.run.completed) << outcome.run.failureCause;
  EXPECT_EQ(outcome.stats.duplicatesDropped, 2);
  for (const auto& [name, bytes] : DirectoryContents(dir / "batch")) {
    EXPECT_TRUE(ReadFile(dir / name) == bytes) << name;
  }
  EXPECT_EQ(WrittenAreas(dir / "batch", "set").size(), 7u);
}

TEST(Merge, RepeatedDepartedMembersAreListedOnce) {
  TempDir dir;
  WriteFile(dir / "a.gml", AreaDelivery({{kA, 1, 1}}, {kB, kC}));
  WriteFile(dir / "b.gml", AreaDelivery({}, {kC, kB, "1000000000000009"}));
  const MergeRun run = Merge({dir / "a.gml", dir / "b.gml"}, dir.path(), 1, true);
  ASSERT_TRUE(run.outcome.completed) << run.outcome.failureCause;
  EXPECT_EQ(ReadFile(dir / "set_dm.txt"),
            "Departed_members_TOIDs\r\n" + kB + "\r\n" + kC + "\r\n1000000000000009\r\n");
  EXPECT_EQ(run.stats.departedMembers, 3);
}

// A failure ends the run with its message, and no file of the set is left looking complete.
TEST(Merge, AFailureInTheThirdOfFourFilesLeavesNoMergedSet) {
  TempDir dir;
  std::vector<fs::path> files;
  for (int i = 0; i < 4; ++i) {
    files.push_back(dir / ("chunk" + std::to_string(i) + ".gml"));
    WriteFile(files.back(), i == 2 ? "<osgb:FeatureCollection>\n<osgb:topographicMember>\n"
                                     "<osgb:TopographicArea fid='osgb1'>\n"
                                     "<osgb:version>x</osgb:version>\n"
                                   : AreaDelivery({{std::to_string(1000000000000010 + i), 1, i}}));
  }
  const MergeRun run = Merge(files, dir.path(), 2);
  EXPECT_FALSE(run.outcome.completed);
  EXPECT_EQ(run.outcome.failedFile, files[2].string());
  EXPECT_EQ(run.outcome.failureCause, "Line 4: 'x' is not a whole number (osgb:version)");
  ASSERT_FALSE(run.messages.empty());
  EXPECT_EQ(run.messages.back().text, "Unable to continue processing GML file: " +
                                          files[2].string() + "\n" + run.outcome.failureCause);
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("set"))
        << entry.path() << " was left behind";
  }

  // The same through the command line's way, staged in memory and on disk.
  for (const std::uintmax_t inMemory : {std::uintmax_t{1} << 20, std::uintmax_t{0}}) {
    MergeSettings settings;
    for (const fs::path& file : files) settings.files.push_back(file.string());
    settings.outputDirectory = dir.path().string();
    settings.name = "set";
    settings.jobs = 2;
    settings.inMemoryBytes = inMemory;
    RecordingHost host;
    const BatchOutcome outcome = RunMerge(settings, host);
    EXPECT_FALSE(outcome.run.completed);
    EXPECT_EQ(outcome.run.failedFile, files[2].string());
    EXPECT_EQ(outcome.run.failureCause, "Line 4: 'x' is not a whole number (osgb:version)");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{"chunk0.gml", "chunk1.gml", "chunk2.gml", "chunk3.gml"}));
  }
}

// The survey meets the features as the conversion does: merging one real sample alone gives
// the bytes of its plain conversion, and the survey saw every feature written.
TEST(Merge, OneFileAloneGivesItsPlainConversion) {
  const fs::path root = SampleData("gml/real");
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string text = ReadFile(entry.path());
    if (text.find("</osgb:FeatureCollection>") == std::string::npos) continue;
    const Product product = text.find("<osgb:networkMember>") != std::string::npos ? Product::ITN
                            : text.find("<osgb:AddressPoint ") != std::string::npos
                                ? Product::Address
                                : Product::Topo;
    SCOPED_TRACE(entry.path().string());
    TempDir plain;
    RecordingHost host;
    Conversion plainRun(host);
    if (!Convert(host, {entry.path()}, plain.path(), product, false, &plainRun).completed) {
      continue;
    }
    const FileSurvey survey = SurveyFile(entry.path().string(), product);
    const RunCounters& stats = plainRun.Stats();
    EXPECT_EQ(static_cast<std::int64_t>(survey.features.size()),
              stats.polygonObjects + stats.lineObjects + stats.pointObjects + stats.textObjects +
                  stats.symbolObjects);

    TempDir merged;
    RecordingHost mergeHost;
    Conversion mergeRun(mergeHost);
    mergeRun.Settings.files = {entry.path().string()};
    mergeRun.Settings.outputDirectory = merged.path().string();
    mergeRun.Settings.product = product;
    MergePlan plan;
    PrepareMerge(mergeRun.Settings, "set", 1, plan);
    ASSERT_TRUE(mergeRun.ConvertFiles().completed);
    if (mergeRun.Stats().duplicatesDropped > 0) continue;  // repeats within the sample
    const std::string stem = entry.path().stem().string();
    for (const auto& [name, bytes] : DirectoryContents(plain.path())) {
      ASSERT_TRUE(name.starts_with(stem)) << name;
      EXPECT_EQ(ReadFile(merged / ("set" + name.substr(stem.size()))), bytes) << name;
    }
    ++compared;
  }
  EXPECT_GE(compared, 10);
}

// Values carrying character entities are decoded as a plain conversion decodes them, on one
// core and on two (where the road names of an ITN file are shared between the parts).
TEST(Merge, WritesTheDecodedValuesOfAPlainConversion) {
  const struct {
    const char* name;
    Product product;
  } fixtures[] = {
      {"address", Product::Address}, {"itn", Product::ITN}, {"cartographic_text", Product::Topo}};
  for (const auto& fixture : fixtures) {
    const fs::path input = Fixture(std::string("entities/") + fixture.name + ".gml");
    TempDir plain;
    RecordingHost host;
    ASSERT_TRUE(Convert(host, {input}, plain.path(), fixture.product).completed);
    for (unsigned workers : {1u, 2u}) {
      SCOPED_TRACE(std::string(fixture.name) + " on " + std::to_string(workers));
      TempDir merged;
      RecordingHost mergeHost;
      Conversion mergeRun(mergeHost);
      mergeRun.Settings.files = {input.string()};
      mergeRun.Settings.outputDirectory = merged.path().string();
      mergeRun.Settings.product = fixture.product;
      const std::unique_ptr<PartScanner> parts = PartScannerFor(workers, 256);
      mergeRun.Settings.scanStrategy = parts.get();
      MergePlan plan;
      PrepareMerge(mergeRun.Settings, "set", workers, plan);
      ASSERT_TRUE(mergeRun.ConvertFiles().completed);
      for (const auto& [name, bytes] : DirectoryContents(plain.path())) {
        EXPECT_EQ(ReadFile(merged / ("set" + name.substr(std::string(fixture.name).size()))), bytes)
            << name;
      }
    }
  }
}

TEST(Merge, GdalReadsOneRowPerDistinctToid) {
  TempDir dir;
  WriteFile(dir / "a.gml", AreaDelivery({{kA, 1, 1}, {kB, 1, 2}}));
  WriteFile(dir / "b.gml", AreaDelivery({{kB, 2, 22}, {kC, 1, 3}, {kA, 1, 11}}));
  ASSERT_TRUE(Merge({dir / "a.gml", dir / "b.gml"}, dir.path()).outcome.completed);
  const OgrReport report = ReadBackWithOgr(dir / "set_ta.mif");
  ASSERT_EQ(report.status, 0) << report.text;
  EXPECT_FALSE(report.HasComplaint()) << report.text;
  EXPECT_EQ(report.FieldValues("TOID"), (std::vector<std::string>{kA, kB, kC}));
}

TEST(MergeCli, MergesWithTheSameBytesOnOneOrTwoCoresAndCountsTheDrops) {
  TempDir dir;
  WriteFile(dir / "a.gml", AreaDelivery({{kA, 1, 1}, {kB, 1, 2}}));
  WriteFile(dir / "b.gml", AreaDelivery({{kB, 2, 22}, {kC, 1, 3}}));
  std::vector<std::vector<std::pair<std::string, std::string>>> outputs;
  for (const char* jobs : {"1", "2"}) {
    const fs::path out = dir / (std::string("out") + jobs);
    fs::create_directory(out);
    const CliResult result =
        RunCli({"--merge", "delivery", "--jobs", jobs, "--output-dir", out.string(),
                (dir / "b.gml").string(), (dir / "a.gml").string()},
               dir.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Polygon objects created: 3\nLine objects created: 0\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Duplicate features dropped: 1\n"), std::string::npos) << result.out;
    outputs.push_back(DirectoryContents(out));
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  EXPECT_EQ(outputs[0].size(), 15u);  // fourteen layer files and the spill file
}

// Characters the output's character set lacks are told per file, for what the merged set
// holds: a file whose features are all dropped as repeats has none to tell.
TEST(MergeCli, TellsReplacedCharactersOnlyOfTheOccurrencesKept) {
  TempDir dir;
  const std::string names = ReadFile(Fixture("charset/welsh_names.gml"));
  WriteFile(dir / "a.gml", names);
  WriteFile(dir / "b.gml", names);
  const fs::path out = dir / "out";
  fs::create_directory(out);
  const CliResult result = RunCli({"--merge", "set", "--output-dir", out.string(),
                                   (dir / "a.gml").string(), (dir / "b.gml").string()},
                                  dir.path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string all = result.out + result.err;
  EXPECT_NE(all.find("3 characters of " + (dir / "a.gml").string() + " not in the Windows-1252"),
            std::string::npos)
      << all;
  EXPECT_EQ(all.find((dir / "b.gml").string()), std::string::npos) << all;
  EXPECT_NE(result.out.find("Duplicate features dropped: 3\n"), std::string::npos) << result.out;
}

TEST(MergeCli, UsageErrorsWriteNothing) {
  TempDir dir;
  WriteFile(dir / "a.gml", AreaDelivery({{kA, 1, 1}}));
  WriteFile(dir / "roads.gml",
            "<osgb:FeatureCollection>\n<osgb:networkMember>\n<osgb:RoadNode fid='osgb4'>\n"
            "</osgb:RoadNode>\n</osgb:networkMember>\n</osgb:FeatureCollection>\n");
  const fs::path out = dir / "out";
  fs::create_directory(out);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--merge", "set", (dir / "a.gml").string(), (dir / "roads.gml").string()},
       (dir / "roads.gml").string() + " is of another product"},
      {{"--merge", "set", "--product", "topo", (dir / "roads.gml").string()},
       (dir / "roads.gml").string() + " is of another product"},
      {{"--merge", "../set", (dir / "a.gml").string()}, "cannot contain \"/\""},
      {{"--merge", "a..b", (dir / "a.gml").string()}, "cannot contain \"..\""},
      {{"--merge", "set?", (dir / "a.gml").string()}, "cannot contain control characters"},
      {{"--merge", "Con", (dir / "a.gml").string()}, "that Windows keeps for a device"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--output-dir", out.string()});
    const CliResult result = RunCli(args, dir.path());
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_TRUE(fs::is_empty(out));
  }
}

// A merge into a name the folder already holds is refused unless --replace says to write it
// again: the set may have been kept current by updates, which its delivery cannot make again.
// Any file a merge of any product writes counts, its name compared as on Windows.
TEST(MergeCli, RefusesToReplaceASetUnlessAskedTo) {
  TempDir dir;
  TempDir scratch;  // what the command line prints, away from the folders compared
  WriteFile(dir / "a.gml", AreaDelivery({{kA, 1, 1}}));
  WriteFile(dir / "b.gml", AreaDelivery({{kA, 2, 2}, {kB, 1, 3}}));
  const fs::path out = dir / "out";
  fs::create_directory(out);
  const std::string a = (dir / "a.gml").string();
  const std::string b = (dir / "b.gml").string();
  ASSERT_EQ(RunCli({"--merge", "set", "--output-dir", out.string(), a}, scratch.path()).exitCode,
            0);
  // Beside it, a lone file of another product's set, and the first file's folder holds one.
  WriteFile(out / "Roads_ITNRN.MID", "");
  WriteFile(dir / "Old_dm.txt", "Departed_members_TOIDs\r\n");
  const auto outBefore = DirectoryContents(out);
  const auto dirBefore = DirectoryContents(dir.path());

  const struct {
    std::vector<std::string> args;
    std::string named;  // the set and its folder as the message gives them
  } refusals[] = {
      {{"--merge", "set", "--output-dir", out.string(), b},
       "set already exists in " + out.string()},
      {{"--merge", "SET", "--output-dir", out.string(), b},
       "SET already exists in " + out.string()},
      {{"--merge", "roads", "--output-dir", out.string(), b},
       "roads already exists in " + out.string()},
      {{"--merge", "old", b}, "old already exists in " + dir.path().string() + "/"},
  };
  for (const auto& refusal : refusals) {
    const CliResult result = RunCli(refusal.args, scratch.path());
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find("the layer set " + refusal.named), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("choose another name, use --update"), std::string::npos);
    EXPECT_NE(result.err.find("or give --replace to write it again"), std::string::npos);
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(DirectoryContents(out), outBefore);
  EXPECT_EQ(DirectoryContents(dir.path()), dirBefore);

  const struct {
    std::vector<std::string> args;
    std::string message;
  } misuses[] = {
      {{"--replace", "--output-dir", out.string(), b}, "--replace requires --merge"},
      {{"--update", "set", "--replace", "--output-dir", out.string(), b}, "excludes"},
  };
  for (const auto& misuse : misuses) {
    const CliResult result = RunCli(misuse.args, scratch.path());
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find(misuse.message), std::string::npos) << result.err;
  }
  EXPECT_EQ(DirectoryContents(out), outBefore);

  // An update of the set is no merge: it goes on as before.
  const CliResult updated =
      RunCli({"--update", "set", "--output-dir", out.string(), b}, scratch.path());
  EXPECT_EQ(updated.exitCode, 0) << updated.err;
  EXPECT_NE(updated.out.find("Features replaced: 1\nFeatures added: 1\n"), std::string::npos)
      << updated.out;

  const CliResult replaced =
      RunCli({"--merge", "set", "--replace", "--output-dir", out.string(), a}, scratch.path());
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
  EXPECT_EQ(WrittenAreas(out, "set"), std::vector<std::string>{kA + "@1"});
  // A name of its own needs no --replace.
  EXPECT_EQ(RunCli({"--merge", "new", "--output-dir", out.string(), b}, scratch.path()).exitCode,
            0);
}

TEST(MergeIndex, JudgesEveryOccurrenceByVersionThenFileOrder) {
  MergeIndex index;
  index.Note("1000000000000001", 1, 0);
  index.Note("1000000000000001", 2, 1);
  index.Note("1000000000000001", 2, 2);
  index.Note("0001", 5, 0);  // leading zeros make another TOID than "1"
  index.Note("1", 1, 1);
  index.Note("not-a-number", 1, 0);
  index.Note("not-a-number", 1, 0);
  using V = MergeIndex::Verdict;
  EXPECT_EQ(index.Judge("1000000000000001", 1, 0), V::Drop);
  EXPECT_EQ(index.Judge("1000000000000001", 2, 1), V::Keep);
  EXPECT_EQ(index.Judge("1000000000000001", 2, 2), V::Drop);
  EXPECT_EQ(index.Judge("1000000000000001", 3, 2), V::Keep);  // never noted: nothing is lost
  EXPECT_EQ(index.Judge("0001", 5, 0), V::Keep);
  EXPECT_EQ(index.Judge("1", 1, 1), V::Keep);
  EXPECT_EQ(index.Judge("not-a-number", 1, 0), V::KeepIfFirst);
  EXPECT_EQ(index.Judge("unknown", 1, 0), V::Keep);
  // The same verdicts once sealed, the TOIDs noted once then judged without the table.
  MergeIndex sealed = index;
  sealed.Seal();
  for (const auto& [toid, version, file] :
       {std::tuple{"1000000000000001", 1, 0}, std::tuple{"1000000000000001", 2, 1},
        std::tuple{"1000000000000001", 2, 2}, std::tuple{"1000000000000001", 3, 2},
        std::tuple{"0001", 5, 0}, std::tuple{"1", 1, 1}, std::tuple{"not-a-number", 1, 0}}) {
    EXPECT_EQ(sealed.Judge(toid, version, static_cast<std::uint32_t>(file)),
              index.Judge(toid, version, static_cast<std::uint32_t>(file)))
        << toid << " " << version;
  }
  EXPECT_TRUE(index.NeedsOrder(0));
  EXPECT_FALSE(index.NeedsOrder(1));
  EXPECT_EQ(index.DistinctFeatures(), 4u);
}

// Keys whose hashes all point at the last slot of one shard make one run of slots far longer
// than the room past the end of the table, among many ordinary keys: each is still found.
TEST(MergeIndex, FindsKeysWhoseHashesCrowdAtTheEndOfTheTable) {
  constexpr std::uint64_t kInverseOfHash = 0xF1DE83E19937733DULL;  // of its multiplier
  std::vector<std::uint64_t> keys;
  for (std::uint64_t i = 1; i <= 3000; ++i) {
    keys.push_back(((std::uint64_t{0xFFFFFFFF} << 24) | i) * kInverseOfHash);
  }
  for (std::uint64_t i = 0; i < 30000; ++i)
    keys.push_back(*MergeIndex::NumericKey(std::to_string(i)));
  MergeIndex index;
  for (std::uint64_t key : keys) EXPECT_EQ(index.NoteKey(key, 1, 0), MergeIndex::kNoFile);
  for (std::uint64_t key : keys) ASSERT_EQ(index.NoteKey(key, 2, 1), 0u) << key;
  EXPECT_EQ(index.DistinctFeatures(), keys.size());
  for (std::uint64_t key : keys) {
    EXPECT_EQ(index.JudgeKey(key, 2, 1), MergeIndex::Verdict::Keep) << key;
    EXPECT_EQ(index.JudgeKey(key, 1, 0), MergeIndex::Verdict::Drop) << key;
  }
  EXPECT_EQ(index.JudgeKey(*MergeIndex::NumericKey("99999999"), 1, 0), MergeIndex::Verdict::Keep);
}

// Room made ahead for a file's features, too little, enough or far too much, and among keys
// whose hashes crowd at the end of a shard, changes no answer: each key noted again reports the
// file it was first met in, and room made for no more than a file holds keeps the tables about
// the size of an index grown as it is filled.
TEST(MergeIndex, RoomMadeAheadChangesNoAnswer) {
  constexpr std::uint64_t kInverseOfHash = 0xF1DE83E19937733DULL;
  std::vector<std::uint64_t> keys;
  for (std::uint64_t i = 1; i <= 500; ++i) {
    keys.push_back(((std::uint64_t{0xFFFFFFFF} << 24) | i) * kInverseOfHash);
  }
  for (std::uint64_t i = 0; i < 40000; ++i)
    keys.push_back(*MergeIndex::NumericKey(std::to_string(1000000000000000 + 3 * i)));
  const std::size_t half = keys.size() / 2;
  MergeIndex grown;
  for (const std::uint64_t key : keys) grown.NoteKey(key, 1, 0);
  for (const std::size_t reserved : {std::size_t{0}, std::size_t{1000}, half, 4 * keys.size()}) {
    SCOPED_TRACE(reserved);
    MergeIndex index;
    index.Reserve(reserved);
    for (std::size_t i = 0; i < half; ++i) {
      ASSERT_EQ(index.NoteKey(keys[i], 1, 0), MergeIndex::kNoFile) << keys[i];
    }
    // The second file repeats the first file's keys at a higher version and adds its own.
    index.Reserve(reserved);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      bool first = false;
      const std::uint32_t outranked = index.NoteKey(keys[i], 2, 1, first);
      ASSERT_EQ(first, i >= half) << keys[i];
      ASSERT_EQ(outranked, i < half ? 0u : MergeIndex::kNoFile) << keys[i];
    }
    EXPECT_EQ(index.DistinctFeatures(), keys.size());
    for (std::size_t i = 0; i < keys.size(); i += 7) {
      EXPECT_EQ(index.JudgeKey(keys[i], 2, 1), MergeIndex::Verdict::Keep) << keys[i];
      EXPECT_EQ(index.JudgeKey(keys[i], 1, 0), MergeIndex::Verdict::Drop) << keys[i];
    }
    if (reserved <= half) {
      EXPECT_LE(index.TableBytes(), grown.TableBytes() * 5 / 4);
    }
  }
}

TEST(MergeIndex, HoldsManyToidsInAboutTwentyBytesEach) {
  MergeIndex index;
  constexpr std::uint64_t kCount = 200000;
  for (std::uint64_t i = 0; i < kCount; ++i) {
    index.Note(std::to_string(1000000000000000 + 7 * i), static_cast<std::int32_t>(i % 5), 0);
  }
  for (std::uint64_t i = 0; i < kCount; i += 997) {
    EXPECT_EQ(
        index.Judge(std::to_string(1000000000000000 + 7 * i), static_cast<std::int32_t>(i % 5), 0),
        MergeIndex::Verdict::Keep);
    EXPECT_EQ(index.Judge(std::to_string(1000000000000000 + 7 * i), -1, 0),
              MergeIndex::Verdict::Drop);
  }
  EXPECT_EQ(index.DistinctFeatures(), kCount);
  // Sealed, a TOID noted once is kept however it is met: it has no other occurrence.
  index.Seal();
  EXPECT_EQ(index.Judge(std::to_string(1000000000000000 + 7 * 997), -1, 0),
            MergeIndex::Verdict::Keep);
  EXPECT_LE(index.TableBytes(), 24 * kCount);
}

}  // namespace
}  // namespace quarvel::test
