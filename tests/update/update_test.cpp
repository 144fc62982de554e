// Change-only updates applied to a merged layer set: higher versions replace in place, new
// features go to the end of their layer, departed members leave, and nothing of the holding
// changes when anything fails.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "merge/merge_run.h"
#include "support/area_gml.h"
#include "support/cli_run.h"
#include "support/ogr_readback.h"
#include "support/test_host.h"
#include "update/layer_reader.h"
#include "update/layer_text.h"
#include "update/update_run.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

struct Delivery {
  std::vector<Area> areas;
  std::vector<std::string> departed;
};

std::string Gml(const Delivery& delivery) {
  return AreaDelivery(delivery.areas, delivery.departed);
}

void WriteGml(const fs::path& path, const Delivery& delivery) { WriteFile(path, Gml(delivery)); }

MergeSettings MergeOf(const std::vector<fs::path>& files, const fs::path& out, unsigned jobs) {
  MergeSettings merge;
  for (const fs::path& file : files) merge.files.push_back(file.string());
  merge.outputDirectory = out.string();
  merge.name = "set";
  merge.jobs = jobs;
  return merge;
}

void MergeInto(const std::vector<fs::path>& files, const fs::path& out, unsigned jobs = 1) {
  RecordingHost host;
  const BatchOutcome merged = RunMerge(MergeOf(files, out, jobs), host);
  ASSERT_TRUE(merged.run.completed) << merged.run.failureCause;
}

struct Update {
  UpdateOutcome outcome;
  std::vector<RecordedMessage> messages;
};

Update UpdateWith(const std::vector<fs::path>& files, const fs::path& out, unsigned jobs = 1) {
  UpdateSettings settings;
  for (const fs::path& file : files) settings.files.push_back(file.string());
  settings.outputDirectory = out.string();
  settings.name = "set";
  settings.jobs = jobs;
  RecordingHost host;
  Update update;
  update.outcome = RunUpdate(settings, host);
  update.messages = host.messages;
  return update;
}

// The features of one layer: TOID -> object and row, byte for byte, and the TOIDs in order.
struct LayerFeatures {
  std::map<std::string, std::string> byToid;
  std::vector<std::string> order;
};

LayerFeatures ReadLayer(const fs::path& dir, const std::string& suffix) {
  MifObjects objects;
  MidRows rows;
  objects.Open((dir / ("set" + suffix + ".mif")).string());
  rows.Open((dir / ("set" + suffix + ".mid")).string());
  LayerFeatures layer;
  std::string_view object;
  std::string_view row;
  std::uint64_t offset = 0;
  RowKey key;
  while (objects.Next(object, offset)) {
    EXPECT_TRUE(rows.Next(row, offset));
    EXPECT_TRUE(ReadRowKey(row, key));
    EXPECT_TRUE(layer.byToid.emplace(key.toid, std::string(object) + std::string(row)).second)
        << key.toid << " twice";
    layer.order.push_back(key.toid);
  }
  EXPECT_FALSE(rows.Next(row, offset));
  return layer;
}

// "TOID@x" of every feature of a layer, in order.
std::vector<std::string> Written(const fs::path& dir, const std::string& suffix) {
  const LayerFeatures layer = ReadLayer(dir, suffix);
  std::vector<std::string> written;
  for (const std::string& toid : layer.order) {
    const std::string& feature = layer.byToid.at(toid);
    const std::size_t vertex = feature.find("\r\n", feature.find("\r\n") + 2) + 2;
    written.push_back(toid.substr(toid.size() - 1) + "@" +
                      feature.substr(vertex, feature.find(' ', vertex) - vertex));
  }
  return written;
}

const std::string kA = "1000000000000001";
const std::string kB = "1000000000000002";
const std::string kC = "1000000000000003";
const std::string kZ = "1000000000000009";

UpdateCounters Counts(std::int64_t replaced, std::int64_t added, std::int64_t removed,
                      std::int64_t stale, std::int64_t departedNotHeld) {
  UpdateCounters counts;
  counts.replaced = replaced;
  counts.added = added;
  counts.removed = removed;
  counts.stale = stale;
  counts.departedNotHeld = departedNotHeld;
  return counts;
}

struct UpdateCase {
  const char* name;
  std::vector<Delivery> updates;       // applied in one run, in this order
  std::vector<std::string> areas;      // _ta after the update: last TOID digit @ x
  std::vector<std::string> landforms;  // _tf
  UpdateCounters counts;               // without the layer counts
};

class UpdateCases : public testing::TestWithParam<UpdateCase> {};

// The holding of every case: A and B areas, C absent.
const Delivery kHolding{{{kA, 2, 10}, {kB, 2, 20}}, {}};

TEST_P(UpdateCases, ChangesApplyByVersionAndToid) {
  const UpdateCase& c = GetParam();
  for (unsigned jobs : {1U, 2U}) {
    SCOPED_TRACE(std::to_string(jobs) + " jobs");
    TempDir dir;
    WriteGml(dir / "full.gml", kHolding);
    MergeInto({dir / "full.gml"}, dir.path());
    std::vector<fs::path> files;
    for (std::size_t i = 0; i < c.updates.size(); ++i) {
      files.push_back(dir / ("cou" + std::to_string(i) + ".gml"));
      WriteGml(files.back(), c.updates[i]);
    }
    const Update update = UpdateWith(files, dir.path(), jobs);
    ASSERT_TRUE(update.outcome.run.completed) << update.outcome.run.failureCause;
    EXPECT_EQ(Written(dir.path(), "_ta"), c.areas);
    EXPECT_EQ(Written(dir.path(), "_tf"), c.landforms);
    UpdateCounters counts = update.outcome.stats;
    ASSERT_EQ(counts.layers.size(), 7U);
    EXPECT_EQ(counts.layers[0], (LayerCount{"set_ta.mif", std::int64_t(c.areas.size())}));
    EXPECT_EQ(counts.layers[1], (LayerCount{"set_tf.mif", std::int64_t(c.landforms.size())}));
    counts.layers.clear();
    EXPECT_EQ(counts, c.counts);
    // Nothing of the update is left beside the set.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name.ends_with(".gml") || name.starts_with("set_") || name == "set.tmp") << name;
    }

    // Applied again, the same changes change nothing.
    const auto before = DirectoryContents(dir.path());
    const Update again = UpdateWith(files, dir.path(), jobs);
    ASSERT_TRUE(again.outcome.run.completed) << again.outcome.run.failureCause;
    EXPECT_EQ(DirectoryContents(dir.path()), before);
    EXPECT_EQ(
        again.outcome.stats.replaced + again.outcome.stats.added + again.outcome.stats.removed, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateCases,
    testing::Values(
        UpdateCase{"HigherVersionReplacesInPlace",
                   {{{{kA, 3, 11}}, {}}},
                   {"1@11", "2@20"},
                   {},
                   Counts(1, 0, 0, 0, 0)},
        UpdateCase{"EqualOrLowerVersionIsStale",
                   {{{{kA, 2, 11}, {kB, 1, 21}}, {}}},
                   {"1@10", "2@20"},
                   {},
                   Counts(0, 0, 0, 2, 0)},
        UpdateCase{"NewFeatureAddedAtTheEnd",
                   {{{{kC, 1, 30}}, {}}},
                   {"1@10", "2@20", "3@30"},
                   {},
                   Counts(0, 1, 0, 0, 0)},
        UpdateCase{"DepartedHeldAndNotHeld", {{{}, {kA, kZ}}}, {"2@20"}, {}, Counts(0, 0, 1, 0, 1)},
        UpdateCase{"FeatureMovesToAnotherLayer",
                   {{{{kB, 3, 22, true}}, {}}},
                   {"1@10"},
                   {"2@22"},
                   Counts(1, 0, 0, 0, 0)},
        // C comes and departs in the same run: the set never held it.
        UpdateCase{"TwoUpdatesInSequence",
                   {{{{kA, 3, 11}, {kC, 1, 30}}, {}}, {{{kA, 4, 12}}, {kC}}},
                   {"1@12", "2@20"},
                   {},
                   Counts(1, 0, 0, 0, 1)}),
    [](const auto& param) { return std::string(param.param.name); });

// Every object and row of a layer pair, read with the readers given.
std::vector<std::string> ObjectsAndRows(MifObjects& objects, MidRows& rows, const fs::path& base,
                                        bool mapped = false) {
  objects.Open(base.string() + "_ta.mif", mapped);
  rows.Open(base.string() + "_ta.mid", mapped);
  std::vector<std::string> read;
  std::string_view object;
  std::string_view row;
  std::uint64_t offset = 0;
  while (objects.Next(object, offset) && rows.Next(row, offset)) {
    read.push_back(std::string(object) + std::string(row));
  }
  return read;
}

// A layer is read in a block of its own size when it is smaller than the window: a reader that
// read a small layer before, one whose window is smaller than an object, and one that maps the
// layer, read the same; a mapped reader, and one asked to map a layer its window holds whole,
// still find objects they have read past.
TEST(LayerReader, ReadsTheSameWhateverTheWindowAndTheLayerBefore) {
  TempDir dir;
  std::vector<Area> many;
  for (int i = 0; i < 300; ++i) many.push_back({std::to_string(1000000000001000 + i), 1, i});
  WriteGml(dir / "one.gml", {{{kA, 1, 10}}, {}});
  WriteGml(dir / "many.gml", {many, {}});
  fs::create_directory(dir / "one");
  fs::create_directory(dir / "many");
  MergeInto({dir / "one.gml"}, dir / "one");
  MergeInto({dir / "many.gml"}, dir / "many");

  MifObjects narrowObjects(16);
  MidRows narrowRows(16);
  const std::vector<std::string> expected =
      ObjectsAndRows(narrowObjects, narrowRows, dir / "many" / "set");
  ASSERT_EQ(expected.size(), many.size());
  MifObjects objects;
  MidRows rows;
  ASSERT_EQ(ObjectsAndRows(objects, rows, dir / "one" / "set").size(), 1U);
  EXPECT_EQ(ObjectsAndRows(objects, rows, dir / "many" / "set"), expected);
  MifObjects mappedObjects(16);
  MidRows mappedRows(16);
  EXPECT_EQ(ObjectsAndRows(mappedObjects, mappedRows, dir / "many" / "set", true), expected);
  for (MifObjects* reader : {&mappedObjects, &objects}) {
    reader->Open((dir / "many" / "set_ta.mif").string(), true);
    std::vector<std::pair<std::uint64_t, std::string>> read;
    std::string_view object;
    std::uint64_t offset = 0;
    while (reader->Next(object, offset)) read.emplace_back(offset, object);
    ASSERT_EQ(read.size(), many.size());
    for (const std::size_t at :
         {read.size() - 1, std::size_t{0}, read.size() / 2, std::size_t{1}}) {
      EXPECT_EQ(reader->ObjectAt(read[at].first), read[at].second) << "object " << at;
    }
  }
}

TEST(Update, TwoUpdatesOneAfterTheOtherGiveTheSetOfBothAtOnce) {
  TempDir dir;
  const std::vector<Delivery> updates = {{{{kA, 3, 11}, {kC, 1, 30}}, {kB}},
                                         {{{kA, 4, 12}, {kB, 3, 25, true}}, {kC}}};
  WriteGml(dir / "full.gml", kHolding);
  for (std::size_t i = 0; i < updates.size(); ++i) {
    WriteGml(dir / ("cou" + std::to_string(i) + ".gml"), updates[i]);
  }
  fs::create_directory(dir / "apart");
  fs::create_directory(dir / "together");
  MergeInto({dir / "full.gml"}, dir / "apart");
  MergeInto({dir / "full.gml"}, dir / "together");
  ASSERT_TRUE(UpdateWith({dir / "cou0.gml"}, dir / "apart").outcome.run.completed);
  ASSERT_TRUE(UpdateWith({dir / "cou1.gml"}, dir / "apart").outcome.run.completed);
  ASSERT_TRUE(
      UpdateWith({dir / "cou0.gml", dir / "cou1.gml"}, dir / "together").outcome.run.completed);
  for (const char* layer : {"_ta", "_tf"}) {
    EXPECT_EQ(ReadLayer(dir / "apart", layer).byToid, ReadLayer(dir / "together", layer).byToid);
  }
  EXPECT_EQ(Written(dir / "apart", "_ta"), (std::vector<std::string>{"1@12"}));
}

// A new version whose text carries character entities replaces the held one with the values a
// merge of the new version alone writes: decoded, and read back whole although the string
// holds escaped quotes.
TEST(Update, ATextReplacedByANewVersionIsWrittenDecoded) {
  TempDir dir;
  const std::string held = ReadFile(Fixture("entities/cartographic_text.gml"));
  std::string changed = held;
  const auto replace = [&changed](const std::string& from, const std::string& to) {
    const std::size_t at = changed.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    changed.replace(at, from.size(), to);
  };
  replace("<osgb:version>3<", "<osgb:version>4<");
  replace("O&apos;NEILL &amp; &quot;SONS&quot; &lt;1&gt;",
          "&quot;NEW&quot; &amp;amp; O&apos;NEILL");
  WriteFile(dir / "full.gml", held);
  WriteFile(dir / "cou.gml", changed);
  fs::create_directory(dir / "updated");
  fs::create_directory(dir / "expected");
  MergeInto({dir / "full.gml"}, dir / "updated");
  const Update update = UpdateWith({dir / "cou.gml"}, dir / "updated");
  ASSERT_TRUE(update.outcome.run.completed) << update.outcome.run.failureCause;
  EXPECT_EQ(update.outcome.stats.replaced, 1);
  MergeInto({dir / "cou.gml"}, dir / "expected");
  for (const char* file : {"set_ct.mif", "set_ct.mid"}) {
    EXPECT_EQ(ReadFile(dir / "updated" / file), ReadFile(dir / "expected" / file)) << file;
  }
  EXPECT_NE(ReadFile(dir / "updated" / "set_ct.mid").find(",\"\"\"NEW\"\" &amp; O'NEILL\"\r\n"),
            std::string::npos);
}

// What a failure must leave: the holding as it was, and nothing of the update beside it.
void ExpectHoldingUnchanged(const fs::path& out,
                            const std::vector<std::pair<std::string, std::string>>& before) {
  EXPECT_EQ(DirectoryContents(out), before);
}

struct Damage {
  const char* name;
  void (*apply)(const fs::path& out);
  const char* cause;
};

class DamagedHoldings : public testing::TestWithParam<Damage> {};

TEST_P(DamagedHoldings, AreRefusedAndLeftAsTheyWere) {
  const Damage& c = GetParam();
  TempDir dir;
  fs::create_directory(dir / "out");
  WriteGml(dir / "full.gml", kHolding);
  WriteGml(dir / "cou.gml", {{{kA, 3, 11}, {kC, 1, 30}}, {kB}});
  MergeInto({dir / "full.gml"}, dir / "out");
  c.apply(dir / "out");
  const auto before = DirectoryContents(dir / "out");
  const Update update = UpdateWith({dir / "cou.gml"}, dir / "out");
  EXPECT_FALSE(update.outcome.run.completed);
  EXPECT_NE(update.outcome.run.failureCause.find(c.cause), std::string::npos)
      << update.outcome.run.failureCause;
  ASSERT_FALSE(update.messages.empty());
  EXPECT_EQ(update.messages.back().kind, MessageKind::Error);
  ExpectHoldingUnchanged(dir / "out", before);
}

void DropLastRow(const fs::path& out) {
  std::string mid = ReadFile(out / "set_ta.mid");
  mid.resize(mid.rfind("\r\n", mid.size() - 3) + 2);
  WriteFile(out / "set_ta.mid", mid);
}
void RenameColumn(const fs::path& out) {
  std::string mif = ReadFile(out / "set_tl.mif");
  mif.replace(mif.find("  Theme"), 7, "  Thema");
  WriteFile(out / "set_tl.mif", mif);
}
void ForeignCharset(const fs::path& out) {
  std::string mif = ReadFile(out / "set_ta.mif");
  mif.replace(mif.find("WindowsLatin1"), 13, "Neutral");
  WriteFile(out / "set_ta.mif", mif);
}
void GarbleObject(const fs::path& out) {
  std::string mif = ReadFile(out / "set_ta.mif");
  mif.replace(mif.find("Region 1\r\n4"), 11, "Region 1\r\nx");
  WriteFile(out / "set_ta.mif", mif);
}
void RemoveLayer(const fs::path& out) { fs::remove(out / "set_cs.mid"); }

INSTANTIATE_TEST_SUITE_P(
    Holdings, DamagedHoldings,
    testing::Values(Damage{"RowRemoved", DropLastRow, "do not pair: object 2 has no row"},
                    Damage{"HeaderOfAnotherKind", RenameColumn, "header differs"},
                    Damage{"UnknownCharset", ForeignCharset, "names no character set"},
                    Damage{"ObjectDamaged", GarbleObject, "object 1 is not an object"},
                    Damage{"LayerMissing", RemoveLayer, "has no"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Update, ABadChangeFileLeavesTheHoldingAsItWas) {
  TempDir dir;
  fs::create_directory(dir / "out");
  WriteGml(dir / "full.gml", kHolding);
  MergeInto({dir / "full.gml"}, dir / "out");
  WriteGml(dir / "a.gml", {{{kA, 3, 11}}, {}});
  std::string cut = Gml({{{kC, 1, 30}}, {}});
  WriteFile(dir / "b.gml", cut.substr(0, cut.find("</osgb:TopographicArea>")));
  const auto before = DirectoryContents(dir / "out");
  const Update update = UpdateWith({dir / "a.gml", dir / "b.gml"}, dir / "out");
  EXPECT_FALSE(update.outcome.run.completed);
  EXPECT_NE(update.outcome.run.failedFile.find("b.gml"), std::string::npos);
  ExpectHoldingUnchanged(dir / "out", before);
}

#ifndef _WIN32
// A disk that fills while the new set is written: the file size limit makes the writes fail
// as a full disk does, after part of the set is written.
TEST(Update, AFullDiskMidWriteLeavesTheHoldingAsItWas) {
  TempDir dir;
  fs::create_directory(dir / "out");
  Delivery large;
  for (int i = 0; i < 2000; ++i)
    large.areas.push_back({std::to_string(1000000100000000 + i), 1, i});
  WriteGml(dir / "full.gml", large);
  WriteGml(dir / "cou.gml", {{{"1000000100000005", 2, -5}}, {}});
  MergeInto({dir / "full.gml"}, dir / "out");
  ASSERT_GT(fs::file_size(dir / "out" / "set_ta.mif"), std::uintmax_t{150000});
  const auto before = DirectoryContents(dir / "out");

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 100000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const Update update = UpdateWith({dir / "cou.gml"}, dir / "out");
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(update.outcome.run.completed);
  EXPECT_NE(update.outcome.run.failureCause.find("cannot write"), std::string::npos)
      << update.outcome.run.failureCause;
  ExpectHoldingUnchanged(dir / "out", before);
}
#endif

// A power cut while the new files take the old ones' names: the next update finishes the
// commit when every new file was on the disk, and drops the new files otherwise.
TEST(Update, AnInterruptedCommitIsFinishedOnlyWhenItWasComplete) {
  for (const bool complete : {true, false}) {
    SCOPED_TRACE(complete ? "complete" : "incomplete");
    TempDir dir;
    WriteGml(dir / "full.gml", kHolding);
    MergeInto({dir / "full.gml"}, dir.path());
    const std::string oldArea = ReadFile(dir / "set_ta.mif");
    WriteFile(dir / "set_ta.mif.part", "new area layer");
    WriteFile(dir / "set_ta.mid.part", "new area rows");
    WriteFile(dir / "set.commit",
              std::string("_ta.mif\r\n_ta.mid\r\n") + (complete ? "end\r\n" : ""));
    // An update with no change at all then runs over the set as found.
    WriteGml(dir / "none.gml", {{}, {}});
    RecordingHost host;
    UpdateSettings settings{{(dir / "none.gml").string()}, dir.path().string(), "set"};
    const UpdateOutcome outcome = RunUpdate(settings, host);
    EXPECT_FALSE(fs::exists(dir / "set.commit"));
    EXPECT_FALSE(fs::exists(dir / "set_ta.mif.part"));
    if (complete) {
      // The finished commit holds a layer this program did not write: refused as such.
      EXPECT_FALSE(outcome.run.completed);
      EXPECT_EQ(ReadFile(dir / "set_ta.mif"), "new area layer");
      EXPECT_EQ(host.messages.front().kind, MessageKind::Warning);
    } else {
      EXPECT_TRUE(outcome.run.completed) << outcome.run.failureCause;
      EXPECT_EQ(ReadFile(dir / "set_ta.mif"), oldArea);
    }
  }
}

// The command line: the statistics, the set read back by GDAL with one row per TOID, and
// the usage errors that stop a run before anything is written.
TEST(UpdateCommandLine, PrintsTheCountsAndRefusesWhatItCannotUpdate) {
  TempDir dir;
  WriteGml(dir / "full.gml", kHolding);
  WriteGml(dir / "cou.gml", {{{kA, 3, 11}, {kC, 1, 30}}, {kB, kZ}});
  const CliResult merged = RunCli({"--merge", "set", (dir / "full.gml").string()}, dir.path());
  ASSERT_EQ(merged.exitCode, 0) << merged.err;
  const CliResult updated = RunCli({"--update", "set", (dir / "cou.gml").string()}, dir.path());
  ASSERT_EQ(updated.exitCode, 0) << updated.err;
  EXPECT_EQ(updated.out,
            "Features replaced: 1\nFeatures added: 1\nFeatures removed: 1\n"
            "Stale features left out: 0\nDeparted members not held: 1\n"
            "Objects in set_ta.mif: 2\nObjects in set_tf.mif: 0\nObjects in set_tl.mif: 0\n"
            "Objects in set_tp.mif: 0\nObjects in set_bl.mif: 0\nObjects in set_ct.mif: 0\n"
            "Objects in set_cs.mif: 0\nLayer set set updated\n");
  const OgrReport report = ReadBackWithOgr(dir / "set_ta.mif");
  EXPECT_FALSE(report.HasComplaint()) << report.text;
  EXPECT_EQ(report.FieldValues("TOID"), (std::vector<std::string>{kA, kC}));
  EXPECT_EQ(report.FieldValues("Version"), (std::vector<std::string>{"3", "1"}));

  WriteFile(dir / "address.gml",
            "<osgb:FeatureCollection fid='a'>\n<osgb:addressMember>\n<osgb:AddressPoint "
            "fid='osgb1'>\n</osgb:AddressPoint>\n</osgb:addressMember>\n"
            "</osgb:FeatureCollection>\n");
  const auto before = DirectoryContents(dir.path());
  struct Refusal {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Refusal> refusals = {
      {{"--update", "set", (dir / "address.gml").string()}, "of another product"},
      {{"--update", "other", (dir / "cou.gml").string()}, "holds no layer set other"},
      {{"--update", "../set", (dir / "cou.gml").string()}, "cannot contain"},
      {{"--update", "set", "--merge", "set", (dir / "cou.gml").string()}, "excludes"},
      {{"--update", "set", "--departed-members", (dir / "cou.gml").string()}, "excludes"},
      {{"--update", "set", "--charset", "utf-8", (dir / "cou.gml").string()}, "excludes"},
  };
  for (const Refusal& refusal : refusals) {
    const CliResult result = RunCli(refusal.args, dir.path());
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find(refusal.message), std::string::npos) << result.err;
  }
  EXPECT_EQ(DirectoryContents(dir.path()).size(), before.size() + 0);
}

// Random changes to a random supply: the merged supply with the changes applied as an update
// must hold, layer by layer, the features of the changed supply merged, byte for byte.
TEST(UpdateCorrectness, MergeThenUpdateEqualsMergeOfTheChangedSupply) {
  for (const unsigned seed : {1U, 2U, 3U, 4U}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    TempDir dir;
    // The supply in two overlapping chunks; the changed supply as one file.
    std::map<std::string, Area> supply;
    Delivery first;
    Delivery second;
    for (int i = 0; i < 300; ++i) {
      const Area area{std::to_string(1000000200000000 + i), 1 + static_cast<int>(random() % 3), i,
                      chance(20)};
      supply[area.toid] = area;
      (i < 150 ? first : second).areas.push_back(area);
      if (i >= 140 && i < 150) second.areas.push_back(area);  // repeated across the edge
    }
    Delivery cou;
    std::map<std::string, Area> changed = supply;
    for (auto& [toid, area] : supply) {
      if (chance(15)) {  // a new version, now and then in the other layer
        Area next{toid, area.version + 1, area.x + 1000,
                  chance(30) ? !area.landform : area.landform};
        cou.areas.push_back(next);
        changed[toid] = next;
      } else if (chance(5)) {  // a stale repeat
        cou.areas.push_back({toid, area.version, area.x + 2000, area.landform});
      } else if (chance(8)) {
        cou.departed.push_back(toid);
        changed.erase(toid);
      }
    }
    for (int i = 0; i < 20; ++i) {  // new features, and departures of features never held
      const Area area{std::to_string(1000000300000000 + i), 1, 5000 + i, chance(20)};
      cou.areas.push_back(area);
      changed[area.toid] = area;
      cou.departed.push_back(std::to_string(1000000400000000 + i));
    }
    std::shuffle(cou.areas.begin(), cou.areas.end(), random);
    Delivery after;
    for (const auto& [toid, area] : changed) after.areas.push_back(area);

    WriteGml(dir / "a.gml", first);
    WriteGml(dir / "b.gml", second);
    WriteGml(dir / "cou.gml", cou);
    WriteGml(dir / "after.gml", after);
    fs::create_directory(dir / "updated");
    fs::create_directory(dir / "expected");
    MergeInto({dir / "a.gml", dir / "b.gml"}, dir / "updated", 2);
    const Update update = UpdateWith({dir / "cou.gml"}, dir / "updated", 2);
    ASSERT_TRUE(update.outcome.run.completed) << update.outcome.run.failureCause;
    MergeInto({dir / "after.gml"}, dir / "expected");
    for (const char* layer : {"_ta", "_tf", "_tl", "_tp", "_bl", "_ct", "_cs"}) {
      EXPECT_EQ(ReadLayer(dir / "updated", layer).byToid, ReadLayer(dir / "expected", layer).byToid)
          << layer;
    }
    EXPECT_GT(update.outcome.stats.replaced, 0);
    EXPECT_GT(update.outcome.stats.removed, 0);
    EXPECT_EQ(update.outcome.stats.added, 20);
    EXPECT_EQ(update.outcome.stats.departedNotHeld, 20);
  }
}

}  // namespace
}  // namespace quarvel::test
