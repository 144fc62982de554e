/*
 * Checks how the road name index is built from a GML file and what it answers for a link's TOID.
 * The fixture writes small texts to a file, points a conversion at it and builds the index, which
 * the tests then query. The texts are made line by line, because the rules under test concern
 * which line follows which: a name applies to the references directly after it. A last test runs a
 * whole conversion to show that a name at the end of the file stops it before output appears.
 */
#include "address_itn/road_name_index.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/conversion.h"
#include "input/conversion_error.h"
#include "support/test_host.h"

namespace quarvel {
namespace {

// Gives one complete line in which xlink:href fills characters 21 to 30 and the TOID starts at
// character 38, counted from 1.
std::string Reference(const std::string& toid) {
  return "<osgb:networkMember xlink:href='#osgb" + toid + "'/>\n";
}

std::string Name(const std::string& raw) { return "<osgb:roadName>" + raw + "</osgb:roadName>\n"; }

class RoadNameIndexTest : public ::testing::Test {
 protected:
  void Build(const std::string& text) {
    test::WriteFile(dir_ / "roads.gml", text);
    // The builder is given nothing but the conversion, so the path has to be set before the call.
    conversion_.CurrentFile = (dir_ / "roads.gml").string();
    index_ = BuildRoadNameIndex(conversion_);
  }
  // The cast is unchecked and the pointer is dereferenced, so Build must have succeeded before
  // this or Find is used.
  const RoadNameIndex& Index() const { return static_cast<const RoadNameIndex&>(*index_); }
  std::string Find(const std::string& toid) { return std::string(Index().FindRoadName(toid)); }

  test::TempDir dir_;
  test::RecordingHost host_;
  // Declared after host_, which it is constructed with: members are initialised in the order of
  // their declaration and destroyed in reverse.
  Conversion conversion_{host_};
  std::unique_ptr<ProductState> index_;
};

TEST_F(RoadNameIndexTest, DecodesTheFivePredefinedEntitiesOnce) {
  struct Case {
    std::string raw;
    std::string name;
  } cases[] = {
      {"O&apos;NEILL WAY", "O'NEILL WAY"},
      {"&quot;THE MALL&quot;", "\"THE MALL\""},
      {"A &amp; B ROAD", "A & B ROAD"},
      {"X&quot;&quot;Y", "X\"\"Y"},
      {"&amp;quot;", "&quot;"},
      {"&amp;apos;S", "&apos;S"},
      {"&lt;A&gt; &#39; &AMP;", "<A> &#39; &AMP;"},
      {"  TWO  BLANKS ", "  TWO  BLANKS "},
  };
  std::string text;
  int n = 0;
  for (const Case& c : cases)
    text += Name(c.raw) + Reference("40000000000001" + std::to_string(10 + n++));
  // A closing line has to follow the last reference, since a run of references that reaches the
  // end of the file is a failure.
  text += "</osgb:FeatureCollection>\n";
  Build(text);
  // Starts again so that the second loop forms the same TOIDs as the first.
  n = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(Find("40000000000001" + std::to_string(10 + n++)), c.name) << c.raw;
  }
}

TEST_F(RoadNameIndexTest, LastRoadToReferenceALinkNamesIt) {
  // The first road names both links and the second takes over only ...0001, so ...0002 keeps NORTH
  // ROAD. The tab and blanks show that an indented reference still counts.
  Build("<osgb:Road fid='osgb4000000000009001'>\n" + Name("NORTH ROAD") +
        Reference("4000000000000001") + Reference("4000000000000002") + "<osgb:boundedBy>\n" +
        "<osgb:Road fid='osgb4000000000009002'>\n" + Name("A1") + "\t  " +
        Reference("4000000000000001") + "</osgb:FeatureCollection>\n");
  EXPECT_EQ(Find("4000000000000001"), "A1");
  EXPECT_EQ(Find("4000000000000002"), "NORTH ROAD");
  EXPECT_EQ(Find("4000000000000003"), "") << "a link no road references";
  EXPECT_EQ(Find(""), "");
}

TEST_F(RoadNameIndexTest, ARunOfReferencesEndsAtTheFirstOtherLine) {
  Build(Name("LONELY LANE") + "<osgb:boundedBy>\n" + Reference("4000000000000001") +
        Name("FIRST NAME") + Name("SECOND NAME") + Reference("4000000000000002") +
        Name("THIRD NAME") + Reference("4000000000000003") +
        "<osgb:roadName xml:lang='en'>WITH ATTRIBUTE</osgb:roadName>\n" +
        Reference("4000000000000004") +
        "<osgb:directedLink orientation='+' "
        "xlink:href='#osgb4000000000000005'/>\n" +
        "</osgb:FeatureCollection>\n");
  EXPECT_EQ(Find("4000000000000001"), "") << "a reference away from any road name";
  EXPECT_EQ(Find("4000000000000002"), "SECOND NAME");
  EXPECT_EQ(Find("4000000000000003"), "THIRD NAME") << "a name right after a run of references";
  EXPECT_EQ(Find("4000000000000004"), "") << "a name element with an attribute";
  EXPECT_EQ(Find("4000000000000005"), "") << "characters 21 to 30 are not xlink:href";
  // Only ...0002 and ...0003 count; the references that took no name add nothing to the index.
  EXPECT_EQ(Index().LinksNamed(), 2u);
}

TEST_F(RoadNameIndexTest, TheReferencedToidIsTheSixteenCharactersFromPosition38) {
  Build(Name("SHORT") + Reference("1234567890123") + Name("LONG") +
        Reference("40000000000000019999") + "</osgb:FeatureCollection>\n");
  // Thirteen digits leave room for the three characters after them, "'/>", which become part of
  // the key; of the twenty digits of the other reference the last four are dropped.
  EXPECT_EQ(Find("1234567890123'/>"), "SHORT");
  EXPECT_EQ(Find("4000000000000001"), "LONG");
}

TEST_F(RoadNameIndexTest, ANameOrReferenceRunAtTheEndOfTheFileFails) {
  for (const std::string& text :
       {"<a>\n" + Name("LAST ROAD"), "<a>\n" + Name("LAST ROAD") + Reference("4000000000000001")}) {
    // Build throws before it assigns, so the pointer is cleared here to start each text without an
    // index.
    index_.reset();
    try {
      Build(text);
      ADD_FAILURE() << "no failure for\n" << text;
    } catch (const ConversionError& error) {
      EXPECT_EQ(error.LineNumber(), 2) << "the line of the road name";
      EXPECT_NE(std::string(error.what()).find("LAST ROAD"), std::string::npos) << error.what();
    }
  }
}

TEST(RoadNameIndexRun, ANameAtTheEndOfTheFileFailsTheRunBeforeAnyOutput) {
  test::TempDir dir;
  test::RecordingHost host;
  const auto input = dir / "truncated.gml";
  test::WriteFile(input,
                  "<?xml version='1.0'?>\r\n<osgb:FeatureCollection>\r\n" + Name("CUT OFF ROAD"));
  const RunOutcome outcome = test::Convert(host, {input}, dir.path(), Product::ITN);
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.failedFile, input.string());
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(outcome.failureCause.rfind("Line 3: ", 0), 0u) << outcome.failureCause;
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages.back().text.rfind(
                "Unable to continue processing GML file: " + input.string(), 0),
            0u);
  EXPECT_FALSE(std::filesystem::exists(dir / "truncated_itnrl.mif"));
}

}  // namespace
}  // namespace quarvel
