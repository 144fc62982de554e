#include "engine/character_entities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/text_metrics.h"
#include "mif/mif_format.h"
#include "support/ogr_readback.h"
#include "support/test_host.h"

namespace quarvel {
namespace {

TEST(CharacterEntities, DecodesTheFivePredefinedEntitiesInOnePassAndKeepsEveryOtherReference) {
  const struct {
    std::string gml;
    std::string decoded;
  } cases[] = {
      {"SMITH &amp; SONS", "SMITH & SONS"},
      {"QUEEN&apos;S WAY", "QUEEN'S WAY"},
      {"&quot;THE MALL&quot;", "\"THE MALL\""},
      {"A&quot;&quot;B", "A\"\"B"},  // side by side, both kept
      {"&lt;1&gt;", "<1>"},
      {"&amp;&apos;&quot;&lt;&gt;", "&'\"<>"},
      // What a replacement puts in is not looked at again.
      {"&amp;quot;", "&quot;"},
      {"&amp;amp;", "&amp;"},
      {"&&quot;quot;", "&\"quot;"},
      // Unknown, numeric, wrongly cased or unfinished references stay as they stand.
      {"A&nbsp;B", "A&nbsp;B"},
      {"O&#39;NEILL &#x27;", "O&#39;NEILL &#x27;"},
      {"&AMP; &Amp;", "&AMP; &Amp;"},
      {"A & B", "A & B"},
      {"&", "&"},
      {"&&", "&&"},
      {"X&amp", "X&amp"},  // cut at the value's end
      {"X&apos", "X&apos"},
      {"X&quot", "X&quot"},
      {"&amp ;", "&amp ;"},
      {"NO ENTITY AT ALL", "NO ENTITY AT ALL"},
      {"", ""},
      // Long enough for the vector search, with entities beyond its first block.
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ &amp; ABCDEFGHIJKLMNOPQRSTUVWXYZ &apos;S",
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ & ABCDEFGHIJKLMNOPQRSTUVWXYZ 'S"},
      {std::string("\xc5\xb4YN &amp; PL\xc3\x82S"), std::string("\xc5\xb4YN & PL\xc3\x82S")},
  };
  for (const auto& c : cases) {
    std::string text = c.gml;
    DecodeCharacterEntities(text);
    EXPECT_EQ(text, c.decoded) << "from " << c.gml;
    std::string assigned = "left over from the value before";
    AssignDecoded(assigned, c.gml);
    EXPECT_EQ(assigned, c.decoded) << "assigned from " << c.gml;
  }
}

TEST(CharacterEntities, AValueWithoutAnEntityKeepsItsStorage) {
  std::string text = "HIGH STREET";
  text.reserve(64);
  const char* const storage = text.data();
  AssignDecoded(text, "MILL LANE, EXETER");
  EXPECT_EQ(text, "MILL LANE, EXETER");
  AssignDecoded(text, "MILL &amp; LANE");
  EXPECT_EQ(text, "MILL & LANE");
  EXPECT_EQ(text.data(), storage);
}

// One feature of each product whose written values carry entities; the expected files hold
// the decoded characters, quoted as a MID value or escaped in a MIF text string.
struct ProductFixture {
  const char* name;
  Product product;
  const char* layer;
};
constexpr ProductFixture kFixtures[] = {
    {"address", Product::Address, "_ad"},
    {"itn", Product::ITN, "_itnrl"},
    {"cartographic_text", Product::Topo, "_ct"},
};

test::OgrReport ConvertAndReadBack(const ProductFixture& fixture, const test::TempDir& out) {
  test::RecordingHost host;
  const RunOutcome outcome =
      test::Convert(host, {test::Fixture(std::string("entities/") + fixture.name + ".gml")},
                    out.path(), fixture.product);
  EXPECT_TRUE(outcome.completed) << outcome.failureCause;
  test::ExpectSameFiles(test::Fixture(std::string("entities/") + fixture.name + ".expected"),
                        out.path());
  return test::ReadBackWithOgr(out / (std::string(fixture.name) + fixture.layer + ".mif"));
}

TEST(CharacterEntities, AddressValuesAreWrittenAndReadBackDecoded) {
  test::TempDir out;
  const test::OgrReport report = ConvertAndReadBack(kFixtures[0], out);
  ASSERT_EQ(report.status, 0) << report.text;
  EXPECT_FALSE(report.HasComplaint()) << report.text;
  const std::vector<std::pair<std::string, std::string>> values = {
      {"Organisation", "SMITH & SONS"},
      {"Department", "<SALES> &amp; &#39;HIRE&#39;"},
      {"BuildingName", "\"THE LAURELS\""},
      {"BuildingNumber", "7&9"},
      {"Thoroughfare", "QUEEN'S WAY"},
      {"DependentLocality", "ST MARY'S, NORTH"},
      {"Postcode", "EX4 &3SR"},
  };
  for (const auto& [field, value] : values) {
    EXPECT_EQ(report.FieldValues(field), std::vector<std::string>{value}) << field;
  }
}

TEST(CharacterEntities, RoadNamesAndRoadValuesAreWrittenAndReadBackDecoded) {
  test::TempDir out;
  const test::OgrReport report = ConvertAndReadBack(kFixtures[1], out);
  ASSERT_EQ(report.status, 0) << report.text;
  EXPECT_FALSE(report.HasComplaint()) << report.text;
  EXPECT_EQ(report.FieldValues("RoadName"),
            std::vector<std::string>{"QUEEN'S & \"KING\" <A38> WAY"});
  EXPECT_EQ(report.FieldValues("LastReasonForChange"),
            std::vector<std::string>{"Modified & Moved"});
}

// GDAL gives a text object's string in its label style, quotes escaped again; the row's copy is
// a column. The box is as wide as the decoded string measures.
TEST(CharacterEntities, TextStringsAreWrittenMeasuredAndReadBackDecoded) {
  test::TempDir out;
  const test::OgrReport report = ConvertAndReadBack(kFixtures[2], out);
  ASSERT_EQ(report.status, 0) << report.text;
  // GDAL warns of the AnchorPosition value "0.00" in a smallint column, as for every text row.
  EXPECT_EQ(report.text.find("ERROR"), std::string::npos) << report.text;
  const std::string text = "O'NEILL & \"SONS\" <1>";
  EXPECT_EQ(report.FieldValues("TextString"), std::vector<std::string>{text});
  EXPECT_EQ(report.FieldValues("DescriptiveTerm"), std::vector<std::string>{"Road Name & Number"});
  EXPECT_NE(report.text.find("t:\"O'NEILL & \\\"SONS\\\" <1>\""), std::string::npos) << report.text;

  const TextExtent extent = MeasureSansSerifText(text);
  const double width = 1.6 * 2 * extent.width / extent.height;  // height 2, anchor bottom left
  std::string corners;
  AppendFixed(corners, 291773.110 + width, 3);
  EXPECT_NE(test::ReadFile(out / "cartographic_text_ct.mif").find(" " + corners + " 92687.690\r\n"),
            std::string::npos)
      << corners;
}

}  // namespace
}  // namespace quarvel
