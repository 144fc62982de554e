/*
 * Runs the ITN conversion end to end and holds its files against what the GML should give:
 * hand-written files for a fixture, two generated inputs for the road names, and the real samples
 * found on disk. For the samples, Expect searches the GML text for elements and attributes and
 * yields TOIDs and names, which are then compared with the statistics, the .mif and .mid files and
 * GDAL's reading of them. Rows are matched by position, so the TOID lists must stay in file order.
 * The tests share no state: each conversion writes to a temporary folder of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "support/ogr_readback.h"
#include "support/test_host.h"

namespace quarvel {
namespace {

// Links of every road class form, two coordinates elements in one link, a link of one vertex
// and one without coordinates, nodes with and without coordinates, and roads that name links
// through entities, twice, with a comma, with an attribute, back to back or not at all.
TEST(ItnTest, FixtureGivesTheHandWrittenFiles) {
  test::TempDir out;
  test::RecordingHost host;
  // Handed to Convert so that its counts and its per-file state can still be read after the run.
  Conversion conversion(host);
  const RunOutcome outcome = test::Convert(host, {test::Fixture("address_itn/itn.gml")}, out.path(),
                                           Product::ITN, false, &conversion);
  ASSERT_TRUE(outcome.completed) << outcome.failureCause;
  test::ExpectSameFiles(test::Fixture("address_itn/itn.expected"), out.path());
  EXPECT_EQ(conversion.Stats().lineObjects, 5);
  EXPECT_EQ(conversion.Stats().pointObjects, 3);
  EXPECT_EQ(conversion.Stats().coordinatePairs, 3 + 4 + 2 + 1 + 2);
  EXPECT_EQ(conversion.ProductFileState, nullptr) << "the road name index released with the files";
}

// Each file of a run has its own road name index: a link of the second file is not named by
// a road of the first.
TEST(ItnTest, EachFileOfARunIsNamedByItsOwnRoads) {
  // Both inputs hold the same single link and differ only in the road member put after it. An
  // index carried over from a.gml would therefore show up as FIRST ROAD in the row of b.gml.
  const auto itn = [](const std::string& roads) {
    return "<?xml version='1.0'?>\n<osgb:FeatureCollection>\n<osgb:networkMember>\n"
           "<osgb:RoadLink fid='osgb4000000000000001'>\n</osgb:RoadLink>\n"
           "</osgb:networkMember>\n" +
           roads + "</osgb:FeatureCollection>\n";
  };
  test::TempDir dir;
  test::WriteFile(dir / "a.gml",
                  itn("<osgb:roadMember>\n<osgb:roadName>FIRST ROAD</osgb:roadName>\n"
                      "<osgb:networkMember xlink:href='#osgb4000000000000001'/>\n"
                      "</osgb:roadMember>\n"));
  test::WriteFile(dir / "b.gml", itn(""));
  test::RecordingHost host;
  const RunOutcome outcome =
      test::Convert(host, {dir / "a.gml", dir / "b.gml"}, dir.path(), Product::ITN);
  ASSERT_TRUE(outcome.completed) << outcome.failureCause;
  // The link's one row; its tenth column is RoadName.
  const auto roadName = [&dir](const std::string& mid) {
    // Cuts the text at the first CR or LF, which leaves the only row; at() throws if that row has
    // fewer than ten columns.
    const std::string text = test::ReadFile(dir / mid);
    return test::SplitMidRow(text.substr(0, text.find_first_of("\r\n"))).at(9);
  };
  EXPECT_EQ(roadName("a_itnrl.mid"), "FIRST ROAD");
  EXPECT_EQ(roadName("b_itnrl.mid"), "");
}

// ---- every real ITN sample, checked against an expectation worked out here from the GML's
// element structure rather than from line positions.

struct ItnExpectation {
  std::vector<std::string> links;  // TOIDs in file order
  std::vector<std::string> nodes;
  // A link that no named road references has no entry here, which the tests read as an empty name.
  std::map<std::string, std::string> names;  // link TOID -> name of the last road naming it
  // Counts roads that carry a name, whether or not they reference a link.
  int namedRoads = 0;
};

// The five predefined entities, each read once from the left.
std::string DecodeName(const std::string& text) {
  const std::pair<std::string, char> entities[] = {
      {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}};
  std::string decoded;
  // The position moves past a whole entity or a single character, so decoded output is not scanned
  // again: "&amp;quot;" gives "&" and then the plain text "quot;", which together read "&quot;".
  for (std::size_t at = 0; at < text.size();) {
    bool replaced = false;
    for (const auto& [entity, character] : entities) {
      if (text.compare(at, entity.size(), entity) == 0) {
        decoded += character;
        at += entity.size();
        replaced = true;
        break;
      }
    }
    // An ampersand that starts none of the five entities is copied as it stands.
    if (!replaced) decoded += text[at++];
  }
  return decoded;
}

// Collects what stands between each opening and the next apostrophe. Callers end the opening with
// "osgb", so the prefix is left off the identifiers. Only the start of a match has to lie before
// to; with the default to, the loop ends when find returns npos, which is not less than itself.
std::vector<std::string> Identifiers(const std::string& text, const std::string& opening,
                                     std::size_t from = 0, std::size_t to = std::string::npos) {
  std::vector<std::string> found;
  for (std::size_t at = text.find(opening, from); at < to; at = text.find(opening, at + 1)) {
    const std::size_t start = at + opening.size();
    found.push_back(text.substr(start, text.find('\'', start) - start));
  }
  return found;
}

ItnExpectation Expect(const std::string& gml) {
  ItnExpectation expected;
  expected.links = Identifiers(gml, "<osgb:RoadLink fid='osgb");
  expected.nodes = Identifiers(gml, "<osgb:RoadNode fid='osgb");
  // The blank and "fid=" after "Road" keep RoadLink and RoadNode elements out of this search.
  for (std::size_t road = gml.find("<osgb:Road fid="); road != std::string::npos;
       road = gml.find("<osgb:Road fid=", road + 1)) {
    const std::size_t end = gml.find("</osgb:Road>", road);
    const std::size_t name = gml.find("<osgb:roadName>", road);
    // The search for a name is not bounded by the road's end, so a position beyond it belongs to a
    // later road. For a road that is closed, npos also compares greater, which skips it when no
    // name follows at all.
    if (name > end) continue;
    ++expected.namedRoads;
    const std::size_t nameStart = name + std::string("<osgb:roadName>").size();
    const std::string roadName =
        DecodeName(gml.substr(nameStart, gml.find("</osgb:roadName>", nameStart) - nameStart));
    for (const std::string& link :
         Identifiers(gml, "<osgb:networkMember xlink:href='#osgb", road, end)) {
      // Roads are visited in file order and a later one overwrites an earlier one, which makes the
      // last road win.
      expected.names[link] = roadName;
    }
  }
  return expected;
}

// Splits at CR LF and takes only rows that are ended by it: "a\r\nb\r\n" has its ends at 1 and 4
// and gives two rows, while text after the last line end is left out.
std::vector<std::vector<std::string>> ReadRows(const std::filesystem::path& mid) {
  std::vector<std::vector<std::string>> rows;
  const std::string text = test::ReadFile(mid);
  for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    rows.push_back(test::SplitMidRow(text.substr(at, end - at)));
  }
  return rows;
}

// Object lines of a .mif body: lines that begin one of the given objects.
int CountObjects(const std::filesystem::path& mif, const std::string& keyword) {
  // The scan starts at the line end before DATA, so header lines are not counted, and a file
  // without a DATA line counts as 0.
  const std::string text = test::ReadFile(mif);
  int count = 0;
  for (std::size_t at = text.find("\r\nDATA\r\n"); at != std::string::npos;
       at = text.find("\r\n", at + 2)) {
    // The view runs to the end of the text rather than of the line, which is enough for a test of
    // how the line begins. It points into text and copies nothing.
    const std::string_view line(text.data() + at + 2, text.size() - at - 2);
    if (line.starts_with(keyword)) ++count;
  }
  return count;
}

// Picks the samples by their content, not their extension, in whatever order the directory gives.
// A missing folder gives an empty list, which the callers turn into a failure instead of passing
// with nothing checked.
std::vector<std::filesystem::path> RealItnFiles() {
  std::vector<std::filesystem::path> files;
  const auto root = test::SampleData("gml/real");
  if (!std::filesystem::exists(root)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string text = test::ReadFile(entry.path());
    if (text.find("<osgb:RoadLink ") != std::string::npos ||
        text.find("<osgb:RoadNode ") != std::string::npos) {
      files.push_back(entry.path());
    }
  }
  return files;
}

// Half of the extracts close the collection on the line of their last element
// ("...</osgb:boundedBy></osgb:FeatureCollection>"): they complete all the same.
void ExpectConvertedUpToTheEnd(const RunOutcome& outcome) {
  EXPECT_TRUE(outcome.completed) << outcome.failureCause;
}

TEST(ItnTest, EveryRealSampleGivesOneObjectAndRowPerFeatureNamedByItsLastRoad) {
  const auto files = RealItnFiles();
  ASSERT_FALSE(files.empty()) << "no ITN sample under " << test::SampleData("gml/real");
  // Set when the known extract turns up; without it the fixed counts below would be skipped
  // silently.
  bool sawSample = false;
  for (const auto& input : files) {
    SCOPED_TRACE(input.string());
    const ItnExpectation expected = Expect(test::ReadFile(input));
    if (input.filename() == "sampleitndata.xml") {
      sawSample = true;
      // The known extract: proves the expectation above finds what is there.
      EXPECT_EQ(expected.links.size(), 987u);
      EXPECT_EQ(expected.nodes.size(), 760u);
      EXPECT_EQ(expected.namedRoads, 286);
    }
    // A fresh folder for each input keeps samples of the same file name in different subfolders
    // from overwriting each other's output.
    test::TempDir out;
    test::RecordingHost host;
    Conversion conversion(host);
    ExpectConvertedUpToTheEnd(
        test::Convert(host, {input}, out.path(), Product::ITN, false, &conversion));
    EXPECT_EQ(conversion.Stats().lineObjects, static_cast<std::int64_t>(expected.links.size()));
    EXPECT_EQ(conversion.Stats().pointObjects, static_cast<std::int64_t>(expected.nodes.size()));

    // The outputs take the input's name without its extension: sampleitndata.xml gives
    // sampleitndata_itnrl.mif.
    const std::string base = (out / input.stem()).string();
    EXPECT_EQ(CountObjects(base + "_itnrl.mif", "Pline "), static_cast<int>(expected.links.size()));
    EXPECT_EQ(CountObjects(base + "_itnrn.mif", "Point "), static_cast<int>(expected.nodes.size()));

    const auto linkRows = ReadRows(base + "_itnrl.mid");
    // Stops the test here on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(linkRows.size(), expected.links.size());
    int named = 0;
    for (std::size_t i = 0; i < linkRows.size(); ++i) {
      // The width is asserted before column 9 is read; column 0 holds the TOID and column 9 the
      // road name.
      ASSERT_EQ(linkRows[i].size(), 11u) << "row " << i;
      EXPECT_EQ(linkRows[i][0], expected.links[i]);
      const auto name = expected.names.find(expected.links[i]);
      const std::string expectedName = name == expected.names.end() ? "" : name->second;
      EXPECT_EQ(linkRows[i][9], expectedName) << expected.links[i];
      if (!expectedName.empty()) ++named;
    }
    const auto nodeRows = ReadRows(base + "_itnrn.mid");
    ASSERT_EQ(nodeRows.size(), expected.nodes.size());
    for (std::size_t i = 0; i < nodeRows.size(); ++i) {
      ASSERT_EQ(nodeRows[i].size(), 7u) << "row " << i;
      EXPECT_EQ(nodeRows[i][0], expected.nodes[i]);
    }
    if (input.filename() == "sampleitndata.xml") {
      // With 987 links at least 494 must be named, since 2 * 494 is 988. This catches the case
      // where the expectation and the output agree only because both found no names.
      EXPECT_GT(2 * named, static_cast<int>(linkRows.size()))
          << "most links of the extract are named";
    }
  }
  EXPECT_TRUE(sawSample) << "sampleitndata.xml not found among the samples";
}

// Reads the same outputs through GDAL, so column names and values are checked as another program
// sees them, not by splitting rows here.
TEST(ItnTest, GdalReadsEveryRealSampleBackWithItsNames) {
  const auto files = RealItnFiles();
  ASSERT_FALSE(files.empty()) << "no ITN sample under " << test::SampleData("gml/real");
  for (const auto& input : files) {
    SCOPED_TRACE(input.string());
    const ItnExpectation expected = Expect(test::ReadFile(input));
    test::TempDir out;
    test::RecordingHost host;
    ExpectConvertedUpToTheEnd(test::Convert(host, {input}, out.path(), Product::ITN));
    const std::string base = (out / input.stem()).string();

    const test::OgrReport links = test::ReadBackWithOgr(base + "_itnrl.mif");
    // A failed read ends the test, as the later checks would have nothing to compare; the report
    // is cut to 2000 characters to keep the message readable.
    ASSERT_EQ(links.status, 0) << links.text.substr(0, 2000);
    EXPECT_FALSE(links.HasComplaint()) << links.text.substr(0, 2000);
    EXPECT_EQ(links.FeatureCount(), static_cast<std::int64_t>(expected.links.size()));
    EXPECT_EQ(links.ListedFeatures(), static_cast<std::int64_t>(expected.links.size()));
    EXPECT_EQ(links.FieldValues("TOID"), expected.links);
    // One name per link in file order, with empty strings for unnamed links, so that the whole
    // column can be compared at once.
    std::vector<std::string> names;
    for (const std::string& link : expected.links) {
      const auto name = expected.names.find(link);
      names.push_back(name == expected.names.end() ? "" : name->second);
    }
    EXPECT_EQ(links.FieldValues("RoadName"), names);

    const test::OgrReport nodes = test::ReadBackWithOgr(base + "_itnrn.mif");
    ASSERT_EQ(nodes.status, 0) << nodes.text.substr(0, 2000);
    EXPECT_FALSE(nodes.HasComplaint()) << nodes.text.substr(0, 2000);
    EXPECT_EQ(nodes.FeatureCount(), static_cast<std::int64_t>(expected.nodes.size()));
    EXPECT_EQ(nodes.FieldValues("TOID"), expected.nodes);
  }
}

}  // namespace
}  // namespace quarvel
