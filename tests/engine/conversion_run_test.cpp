/*
 * Runs conversions on small GML files written into temporary folders and checks what each run
 * leaves behind. Convert from the test support drives the run, and a RecordingHost stands in for
 * the front end, giving prepared answers and recording questions, messages and stages. Tests that
 * need the counters or the final output folder create a Conversion themselves and pass it to
 * Convert, so its state can be read after the run. The checks cover layer naming, choice of
 * folder, counters, failures, departed members and where a scan ends, and one test exercises the
 * file list sort alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/conversion.h"
#include "engine/file_list.h"
#include "parallel/part_scanner.h"
#include "support/test_host.h"

namespace quarvel {
namespace {

using test::Convert;
using test::ReadFile;
using test::RecordingHost;
using test::TempDir;
using test::WriteFile;

// Nine lines holding one area with three coordinate pairs and one departed member; the expected
// counters below rest on these numbers, so a changed line changes them too.
constexpr const char* kOneArea =
    "<osgb:FeatureCollection fid='x'>\n"
    "<osgb:topographicMember>\n"
    "<osgb:TopographicArea fid='osgb1000000000000001'>\n"
    "<osgb:version>4</osgb:version>\n"
    "<gml:outerBoundaryIs><gml:coordinates>1,2 3,4 1,2</gml:coordinates></gml:outerBoundaryIs>\n"
    "</osgb:TopographicArea>\n"
    "</osgb:topographicMember>\n"
    "<osgb:departedMember><osgb:TopographicArea "
    "fid='osgb1000000000000077'/></osgb:departedMember>\n"
    "</osgb:FeatureCollection>\n";

// Everything a Topo run writes for one input, apart from the departed members list. A layer
// without objects still gets its pair of files, so an input with a single area must produce all of
// these.
const std::vector<std::string> kTopoSuffixes = {
    "_ta.mif", "_tf.mif", "_tl.mif", "_tp.mif", "_bl.mif", "_ct.mif", "_cs.mif", "_ta.mid",
    "_tf.mid", "_tl.mid", "_tp.mid", "_bl.mid", "_ct.mid", "_cs.mid", ".tmp"};

TEST(ConversionRunTest, NamesOutputsAfterTheInputWithFourCharactersCut) {
  TempDir dir;
  std::filesystem::create_directory(dir / "out");
  WriteFile(dir / "tile.xml", kOneArea);
  RecordingHost host;
  ASSERT_TRUE(Convert(host, {dir / "tile.xml"}, dir / "out").completed);
  for (const std::string& suffix : kTopoSuffixes) {
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / ("tile" + suffix))) << suffix;
  }
  // The input does hold a departed member, but the list is written only when the caller asks for
  // it.
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "tile_dm.txt"));
  EXPECT_TRUE(host.shortNameQuestions.empty());
}

TEST(ConversionRunTest, NamesTheSetAndAsksForAShorterNameAbove30Characters) {
  // The limit applies to the name without its extension: 34 characters less ".gml" leave 30, which
  // pass without a question, while 35 leave 31 and are asked about.
  const std::string name34 = std::string(30, 'a') + ".gml";
  const std::string name35 = std::string(31, 'b') + ".gml";
  struct Case {
    std::string input;
    // What the host replies when asked for a shorter name; with nullopt the long name is kept and
    // the run still completes.
    std::optional<std::string> answer;
    std::string expectedBase;
    bool asked;
  };
  // In "x.g.l" the dot stands four characters from the end, as in "tile.xml", yet the name stays
  // whole because "g.l" is not a plain extension. Looking only at the position of a dot would
  // therefore be wrong.
  const Case cases[] = {
      {name34, std::nullopt, std::string(30, 'a'), false},
      {name35, std::string("short"), "short", true},
      {name35, std::nullopt, std::string(31, 'b'), true},
      // Only a three-character extension is the file's type; anything else names the set.
      {"tile.xml", std::nullopt, "tile", false},
      {"abcd", std::nullopt, "abcd", false},
      {"a.b.gml", std::nullopt, "a.b", false},
      {"5436275-NS8080", std::nullopt, "5436275-NS8080", false},
      {"tile.gm", std::nullopt, "tile.gm", false},
      {"x.g.l", std::nullopt, "x.g.l", false},
      {std::string(30, 'c'), std::nullopt, std::string(30, 'c'), false},
      {std::string(31, 'd'), std::nullopt, std::string(31, 'd'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // A fresh folder for each case: the 35-character input occurs twice with different answers,
    // and files left by one case could satisfy the check of another.
    TempDir dir;
    WriteFile(dir / c.input, kOneArea);
    RecordingHost host;
    host.shortName = c.answer;
    ASSERT_TRUE(Convert(host, {dir / c.input}, dir.path()).completed);
    EXPECT_TRUE(std::filesystem::exists(dir / (c.expectedBase + "_ta.mif")));
    EXPECT_EQ(host.shortNameQuestions.size(), c.asked ? 1U : 0U);
    if (c.asked) {
      // The front end words the warning; the run names the set it is about.
      ASSERT_EQ(host.messages.size(), 1U);
      EXPECT_EQ(host.messages[0].kind, MessageKind::LongName);
      EXPECT_EQ(host.messages[0].text, LayerSetNameOf(c.input));
    }
  }
}

// The answer "short" and the base name of "Short.gml" differ only in letter case, which is enough
// to count as the same layer set. The run fails instead of letting one file's layers replace the
// other's.
TEST(ConversionRunTest, RefusesAGivenNameThatAnotherFileOfTheRunWrites) {
  TempDir dir;
  const std::string longName = std::string(31, 'b') + ".gml";
  WriteFile(dir / longName, kOneArea);
  WriteFile(dir / "Short.gml", kOneArea);
  RecordingHost host;
  host.shortName = "short";
  const RunOutcome outcome = Convert(host, {dir / longName, dir / "Short.gml"}, dir.path());
  EXPECT_FALSE(outcome.completed);
  EXPECT_NE(outcome.failureCause.find("would both write the layer set short"), std::string::npos)
      << outcome.failureCause;
  EXPECT_FALSE(std::filesystem::exists(dir / "short_ta.mif"));
}

TEST(ConversionRunTest, EmptyOutputDirectoryBecomesTheFirstFilesFolder) {
  TempDir dir;
  std::filesystem::create_directory(dir / "a");
  std::filesystem::create_directory(dir / "b");
  WriteFile(dir / "a" / "one.gml", kOneArea);
  WriteFile(dir / "b" / "two.gml", kOneArea);
  RecordingHost host;
  Conversion conversion(host);
  // The second input lies in folder b, but its layers go to a as well: the folder is settled once
  // for the run, not for each file.
  ASSERT_TRUE(Convert(host, {dir / "a" / "one.gml", dir / "b" / "two.gml"}, "", Product::Topo,
                      false, &conversion)
                  .completed);
  EXPECT_TRUE(std::filesystem::exists(dir / "a" / "one_ta.mif"));
  EXPECT_TRUE(std::filesystem::exists(dir / "a" / "two_ta.mif"));
  // Appending an empty path adds a trailing separator. Path comparison takes that into account, so
  // the directory reported must end in one.
  EXPECT_EQ(std::filesystem::path(conversion.OutputDirectory()),
            std::filesystem::absolute(dir / "a") / "");
}

TEST(ConversionRunTest, CountsOverAllFilesAndDepartedMembersOfTheLast) {
  TempDir dir;
  WriteFile(dir / "a.gml", kOneArea);
  WriteFile(dir / "b.gml", kOneArea);
  // Replacing zero characters at position 0 inserts the XML declaration in front, so this copy has
  // ten lines, the first ending in CR LF.
  WriteFile(dir / "c.gml", std::string(kOneArea).replace(0, 0, "<?xml version='1.0'?>\r\n"));
  RecordingHost host;
  Conversion conversion(host);
  const RunOutcome outcome = Convert(host, {dir / "a.gml", dir / "b.gml", dir / "c.gml"},
                                     dir.path(), Product::Topo, true, &conversion);
  ASSERT_TRUE(outcome.completed);
  EXPECT_EQ(outcome.resultText, "Files closed - translation complete");
  const RunCounters& stats = conversion.Stats();
  // Lines and polygons add up over the three files. Departed members do not: each file has one,
  // yet the count is 1, and coordinatePairs is 3 where the files together hold 9.
  EXPECT_EQ(stats.linesRead, 9 + 9 + 10);
  EXPECT_EQ(stats.polygonObjects, 3);
  EXPECT_EQ(stats.departedMembers, 1);
  EXPECT_EQ(stats.coordinatePairs, 3);
  // The list gives the digits of the fid without the leading "osgb".
  EXPECT_EQ(ReadFile(dir / "c_dm.txt"), "Departed_members_TOIDs\r\n1000000000000077\r\n");

  conversion.ResetRunTotals();
  EXPECT_EQ(conversion.Stats().linesRead, 0);
  EXPECT_EQ(conversion.Stats().polygonObjects, 0);
  EXPECT_EQ(conversion.Stats().departedMembers, 0);
}

// Finding no objects is not a failure: the run completes and only the result text tells of it. The
// same area file counts as empty for Address and ITN, which do not take topographic areas.
TEST(ConversionRunTest, ResultLineTellsWhenNoObjectsWereFound) {
  TempDir dir;
  WriteFile(dir / "t.gml", kOneArea);
  const std::pair<Product, std::string> cases[] = {
      {Product::Address, "Error - no address objects found"},
      {Product::ITN, "Error - no ITN objects found"},
  };
  for (const auto& [product, text] : cases) {
    RecordingHost host;
    const RunOutcome outcome = Convert(host, {dir / "t.gml"}, dir.path(), product);
    ASSERT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.resultText, text);
  }
  // The area is opened but has no coordinates before its member ends, so no polygon is counted and
  // the layer's data section holds "none".
  WriteFile(dir / "empty-area.gml",
            "<osgb:FeatureCollection>\n<osgb:TopographicArea fid='osgb1'>\n"
            "</osgb:topographicMember>\n</osgb:FeatureCollection>\n");
  RecordingHost host;
  const RunOutcome outcome = Convert(host, {dir / "empty-area.gml"}, dir.path());
  EXPECT_EQ(outcome.resultText, "Error - no topographic objects found");
  EXPECT_EQ(
      ReadFile(dir / "empty-area_ta.mif").substr(ReadFile(dir / "empty-area_ta.mif").find("DATA")),
      "DATA\r\n\r\nnone\r\n");
}

TEST(ConversionRunTest, EmptyListAndMissingDirectoryAreReported) {
  RecordingHost host;
  Conversion conversion(host);
  EXPECT_FALSE(conversion.ConvertFiles().completed);
  ASSERT_EQ(host.messages.size(), 1U);
  EXPECT_EQ(host.messages[0].text, "GML file(s) not selected!");
  // The empty list is refused before the run enters its first stage, so the host sees a message
  // but no stage change.
  EXPECT_TRUE(host.stages.empty());

  TempDir dir;
  WriteFile(dir / "t.gml", kOneArea);
  RecordingHost asked;
  // The folder the host offers when told that the one given does not exist; the run asks once and
  // then writes there.
  asked.replacementDirectory = dir.path().string();
  ASSERT_TRUE(Convert(asked, {dir / "t.gml"}, dir / "gone").completed);
  EXPECT_EQ(asked.messages.at(0).text, "Output directory does not exist!");
  EXPECT_EQ(asked.outputDirectoryQuestions, 1);
  EXPECT_TRUE(std::filesystem::exists(dir / "t_ta.mif"));
}

struct FailureCase {
  std::string name;
  std::string content;
  // Only the beginning of the reported cause, as "cannot open" shows; the comparison below cuts
  // the actual text to this length.
  std::string cause;
};

TEST(ConversionRunTest, AFailureEndsTheRunAndKeepsEarlierOutputsComplete) {
  const FailureCase cases[] = {
      {"empty", "", "Line 1: the file ends without </osgb:FeatureCollection>"},
      {"no-end", "<osgb:FeatureCollection>\n<x/>\n",
       "Line 3: the file ends without </osgb:FeatureCollection>"},
      {"bad-integer",
       "<osgb:FeatureCollection>\n<osgb:topographicMember>\n"
       "<osgb:TopographicArea fid='osgb1'>\n<osgb:version>12a</osgb:version>\n",
       "Line 4: '12a' is not a whole number (osgb:version)"},
      {"cut-off",
       "<osgb:FeatureCollection>\n<osgb:topographicMember>\n"
       "<osgb:TopographicArea fid='osgb1'>\n<osgb:version>1</osgb:version>\n",
       "Line 5: the file ends inside a feature"},
      {"missing-input", "", "cannot open"},
  };
  // Converts a.gml alone to get the content its outputs must have when a later file of the same
  // run fails.
  TempDir reference;
  WriteFile(reference / "a.gml", kOneArea);
  RecordingHost referenceHost;
  ASSERT_TRUE(Convert(referenceHost, {reference / "a.gml"}, reference.path()).completed);

  for (const FailureCase& c : cases) {
    TempDir dir;
    WriteFile(dir / "a.gml", kOneArea);
    const auto failing = dir / (c.name + ".gml");
    // This input is left uncreated, so that opening it is what fails.
    if (c.name != "missing-input") WriteFile(failing, c.content);
    WriteFile(dir / "z.gml", kOneArea);
    RecordingHost host;
    const RunOutcome outcome = Convert(host, {dir / "a.gml", failing, dir / "z.gml"}, dir.path());
    EXPECT_FALSE(outcome.completed) << c.name;
    EXPECT_EQ(outcome.failedFile, failing.string());
    EXPECT_EQ(outcome.failureCause.substr(0, c.cause.size()), c.cause) << c.name;
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().kind, MessageKind::Error);
    EXPECT_EQ(host.messages.back().text,
              "Unable to continue processing GML file: " + failing.string() + "\n" +
                  outcome.failureCause + "\nIts layer files were not written.");
    EXPECT_FALSE(std::filesystem::exists(dir / (c.name + "_ta.mif"))) << c.name;
    // Neither the finished name nor the ".part" name may remain for the failing file.
    EXPECT_FALSE(std::filesystem::exists(dir / (c.name + "_ta.mif.part"))) << c.name;
    EXPECT_EQ(host.stages.back(), RunStage::Failed);
    for (const std::string& suffix : kTopoSuffixes) {
      EXPECT_EQ(ReadFile(dir / ("a" + suffix)), ReadFile(reference / ("a" + suffix)))
          << c.name << " " << suffix;
    }
    // The run stops at the first failure, so the sound file listed after it is not converted.
    EXPECT_FALSE(std::filesystem::exists(dir / "z_ta.mif")) << c.name;
  }
}

TEST(FeatureScannerTest, RecognisesFeaturesByPositionAndStopsAtTheCollectionEnd) {
  TempDir dir;
  WriteFile(dir / "scan.gml",
            "<osgb:FeatureCollection>\n"
            "\t\t<osgb:topographicMember>\n"
            "</osgb:TopographicArea>\n"
            "<osgb:AddressPoint fid='osgb1'>\n"
            "  <osgb:TopographicArea fid='osgb1000000000000005'>\n"
            "<gml:outerBoundaryIs><gml:coordinates>1,2 3,4 1,2</gml:coordinates>\n"
            "</osgb:topographicMember>\n"
            "</osgb:FeatureCollection> trailing text\n"
            "<osgb:TopographicArea fid='osgb1000000000000006'>\n"
            "<osgb:version>not read</osgb:version>\n");
  RecordingHost host;
  Conversion conversion(host);
  const RunOutcome outcome =
      Convert(host, {dir / "scan.gml"}, dir.path(), Product::Topo, false, &conversion);
  ASSERT_TRUE(outcome.completed) << outcome.failureCause;
  EXPECT_EQ(conversion.Stats().polygonObjects, 1);
  // All ten lines are counted although the scan ends on the eighth, which is the last line index
  // the host is told.
  EXPECT_EQ(conversion.Stats().linesRead, 10);
  EXPECT_EQ(host.lastLineIndex, 8);
  EXPECT_EQ(host.lastLineCount, 10);
}

TEST(DepartedMembersTest, ListsTheToidOfEveryDepartedMemberInEveryProduct) {
  TempDir dir;
  WriteFile(dir / "dm.gml",
            "<osgb:FeatureCollection>\n"
            "<osgb:departedMember><osgb:TopographicArea fid='osgb1000000000000123'>\n"
            "<osgb:departedMember><osgb:TopographicArea fid='osgb1000000000123'>\n"
            "    <osgb:departedMember><osgb:CartographicText>\n"
            "<osgb:departedMember><osgb:TopographicArea fid='osgb10000000001234567'>\n"
            "</osgb:FeatureCollection>\n");
  // A shorter fid is kept as it is, a member without a fid gives an empty line, and the longest
  // loses its final 7 because at most sixteen digits are kept. The member without a fid still
  // counts, hence four.
  const std::string expected =
      "Departed_members_TOIDs\r\n1000000000000123\r\n1000000000123\r\n\r\n1000000000123456\r\n";
  for (Product product : {Product::Topo, Product::Address, Product::ITN}) {
    RecordingHost host;
    Conversion conversion(host);
    ASSERT_TRUE(Convert(host, {dir / "dm.gml"}, dir.path(), product, true, &conversion).completed);
    EXPECT_EQ(ReadFile(dir / "dm_dm.txt"), expected);
    EXPECT_EQ(conversion.Stats().departedMembers, 4);
  }
  // Removes the list left by the loop above; otherwise the check that none is written would find
  // the old one.
  std::filesystem::remove(dir / "dm_dm.txt");
  RecordingHost host;
  Conversion conversion(host);
  ASSERT_TRUE(
      Convert(host, {dir / "dm.gml"}, dir.path(), Product::Topo, false, &conversion).completed);
  EXPECT_FALSE(std::filesystem::exists(dir / "dm_dm.txt"));
  EXPECT_EQ(conversion.Stats().departedMembers, 0);
}

TEST(SortFileListTest, IgnoresLetterCase) {
  // Plain byte order would put "C.gml" before "a2.gml". With case ignored, "A.gml" still precedes
  // "a2.gml" because a dot sorts before the digit 2.
  std::vector<std::string> files = {"b.gml", "A.gml", "a2.gml", "C.gml"};
  SortFileList(files);
  EXPECT_EQ(files, (std::vector<std::string>{"A.gml", "a2.gml", "b.gml", "C.gml"}));
}

}  // namespace
}  // namespace quarvel

namespace quarvel::test {
namespace {

// The collection's end tag ends the scan wherever it stands on a line the scanner steps over:
// at the start, behind the last element, or behind blanks; the lines after it are not read
// (here a feature cut off), on one core or cut into parts.
TEST(ConversionRunTest, TheCollectionEndsAtItsEndTagAnywhereOnALine) {
  const std::string area =
      "<osgb:topographicMember>\n<osgb:TopographicArea fid='osgb1000000000000001'>\n"
      "<osgb:featureCode>10021</osgb:featureCode>\n"
      "<gml:outerBoundaryIs><gml:coordinates>0,0 0,1 1,1 0,0</gml:coordinates>\n"
      "</osgb:TopographicArea>\n</osgb:topographicMember>\n";
  // An area without an end: reading it would fail the run, as the file ends inside a feature, so a
  // completed run proves these lines were left alone.
  const std::string cutOff = "<osgb:topographicMember>\n<osgb:TopographicArea fid='osgb2'>\n";
  const std::string ends[] = {
      "</osgb:FeatureCollection>\n",
      "<osgb:boundedBy><gml:Box srsName='osgb:BNG'><gml:coordinates>0,0 1,1</gml:coordinates>"
      "</gml:Box></osgb:boundedBy></osgb:FeatureCollection>\n",
      "   </osgb:FeatureCollection>   \n",
  };
  for (const std::string& end : ends) {
    for (unsigned workers : {1U, 2U}) {
      SCOPED_TRACE(end + " on " + std::to_string(workers) + " cores");
      TempDir dir;
      std::string content = "<osgb:FeatureCollection fid='x'>\n";
      for (int i = 0; i < 2000; ++i) content += area;  // long enough to be cut into parts
      WriteFile(dir / "t.gml", content + end + cutOff);
      RecordingHost host;
      Conversion conversion(host);
      // The settings receive only a raw pointer, so this owner has to stay alive until Convert has
      // returned.
      const std::unique_ptr<PartScanner> parts = PartScannerFor(workers, 16 << 10);
      conversion.Settings.scanStrategy = parts.get();
      const RunOutcome outcome =
          Convert(host, {dir / "t.gml"}, dir.path(), Product::Topo, false, &conversion);
      ASSERT_TRUE(outcome.completed) << outcome.failureCause;
      // The exact number matters with two workers: a feature lost or read twice where the text is
      // cut into parts would change it.
      EXPECT_EQ(conversion.Stats().polygonObjects, 2000);
    }
  }
}

}  // namespace
}  // namespace quarvel::test
