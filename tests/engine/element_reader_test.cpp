// The element test as translators apply it: which lines give a value, the value each kind
// makes of its text, and what the text's entities and bytes beyond ASCII make of the record.
#include "engine/element_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "input/conversion_error.h"

namespace quarvel {
namespace {

using F = FeatureFields;

const ElementRuleSet kRules = {
    ElementRule{"<osgb:theme>", ValueKind::Text, &F::theme},
    ElementRule{"<osgb:versionDate>", ValueKind::Date, &F::versionDate},
    ElementRule{"<osgb:featureCode>", ValueKind::Integer, &F::featureCode},
    ElementRule{"<osgb:calculatedAreaValue>", ValueKind::Real, &F::calculatedAreaValue},
    // A tag that leaves room for attributes: tested against every line, its value all that
    // follows the tag's text.
    ElementRule{"<osgb:make", ValueKind::Text, &F::make},
};

struct TextCase {
  std::string line;
  std::string theme;
  std::string versionDate;
  std::string make;
  bool nonAscii;
};

TEST(ElementReaderTest, TextAndDateValues) {
  const std::string longText(40, 'w');
  const TextCase cases[] = {
      {"<osgb:theme>Buildings</osgb:theme>", "Buildings", "", "", false},
      {"<osgb:theme>Roads &amp; Tracks</osgb:theme>", "Roads & Tracks", "", "", false},
      {"<osgb:theme>Caf\xC3\xA9</osgb:theme>", "Caf\xC3\xA9", "", "", true},
      // An entity and a byte beyond ASCII past the value's end are not the value's.
      {"<osgb:theme>Water</osgb:theme>&amp;\xC3\xA9", "Water", "", "", false},
      // No end tag: the element is there, with an empty value.
      {"<osgb:theme>Rail", "", "", "", false},
      {"<osgb:theme></osgb:theme>", "", "", "", false},
      {"<osgb:theme>a<b</osgb:theme>", "a<b", "", "", false},
      // A value that runs over the first block of sixteen bytes.
      {"<osgb:theme>" + longText + "&lt;</osgb:theme>", longText + "<", "", "", false},
      {"<osgb:versionDate>2002-12-14</osgb:versionDate>", "", "20021214", "", false},
      {"<osgb:versionDate>2002-1--14</osgb:versionDate>", "", "2002114", "", false},
      {"<osgb:versionDate>2002-12-145</osgb:versionDate>", "", "200212145", "", false},
      {"<osgb:versionDate>2002&#45;12-14</osgb:versionDate>", "", "2002&#45;1214", "", false},
      {"<osgb:versionDate>2002-12-&amp;4</osgb:versionDate>", "", "200212&4", "", false},
      {"<osgb:make attr='1'>Manmade</osgb:make>", "", "", " attr='1'>Manmade", false},
      {"<osgb:make>Natural</osgb:make>", "", "", ">Natural", false},
      // Another element that begins like a rule's tag.
      {"<osgb:themes>Buildings</osgb:themes>", "", "", "", false},
      {"</osgb:theme>", "", "", "", false},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.line);
    FeatureFields record;
    ApplyElementRules(kRules, c.line, record);
    EXPECT_EQ(record.theme, c.theme);
    EXPECT_EQ(record.versionDate, c.versionDate);
    EXPECT_EQ(record.make, c.make);
    EXPECT_EQ(record.nonAsciiText, c.nonAscii);
  }
}

TEST(ElementReaderTest, NumbersAndTheirErrors) {
  FeatureFields record;
  ApplyElementRules(kRules, "<osgb:featureCode>10021</osgb:featureCode>", record);
  ApplyElementRules(kRules, "<osgb:calculatedAreaValue>12.5</osgb:calculatedAreaValue>", record);
  EXPECT_EQ(record.featureCode, 10021);
  EXPECT_EQ(record.calculatedAreaValue, 12.5);
  EXPECT_THROW(ApplyElementRules(kRules, "<osgb:featureCode>1x</osgb:featureCode>", record),
               ConversionError);
  EXPECT_THROW(ApplyElementRules(kRules, "<osgb:featureCode>7", record), ConversionError);
}

// Plain digits up to nine are read by a short path, everything else by the general one: both
// must agree on where a whole number ends and which texts are none.
TEST(ElementReaderTest, WholeNumbersOnBothSidesOfThePlainDigitsPath) {
  const struct {
    std::string_view text;
    std::optional<std::int32_t> value;  // none: refused
  } cases[] = {
      {"0", 0},
      {"007", 7},
      {"999999999", 999999999},
      {"1000000000", 1000000000},
      {"0000000000012", 12},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483648", -2147483647 - 1},
      {"+12", 12},
      {"-12", -12},
      {"+-12", std::nullopt},
      {"12a", std::nullopt},
      {"1 2", std::nullopt},
      {"/1", std::nullopt},
      {":", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    if (c.value) {
      EXPECT_EQ(ParseInteger(c.text, "<osgb:featureCode>"), *c.value);
    } else {
      EXPECT_THROW(ParseInteger(c.text, "<osgb:featureCode>"), ConversionError);
    }
  }
}

}  // namespace
}  // namespace quarvel
