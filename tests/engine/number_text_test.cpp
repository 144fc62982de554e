// Numbers are read from their GML text: what is not a finite decimal number ends the run with
// its cause, as "nan" or "inf" would otherwise reach the MID files as NAN or INF.
#include <gtest/gtest.h>

#include <string>

#include "engine/element_reader.h"
#include "input/conversion_error.h"

namespace quarvel::test {
namespace {

TEST(NumberText, ReadsDecimalNumbersAndTooSmallOnesAsZero) {
  const std::string tiny = "0." + std::string(400, '0') + "1";
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"12.25", 12.25}, {"+3", 3.0},
      {"-0.5", -0.5},   {"1e-400", 0.0},
      {"-1e-400", 0.0}, {tiny, 0.0},
      {"2E-5", 2e-5},   {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseReal(c.text, "<osgb:height>"), c.value) << c.text;
  }
}

TEST(NumberText, NonFiniteOrTooLargeTextIsNoNumber) {
  const std::string huge = "1" + std::string(400, '0');
  for (const std::string& text :
       {std::string("nan"), std::string("NaN"), std::string("-nan"), std::string("inf"),
        std::string("-inf"), std::string("+inf"), std::string("Infinity"), std::string("infinity"),
        std::string("1e400"), std::string("-1e309"), huge}) {
    try {
      ParseReal(text, "<osgb:height>");
      ADD_FAILURE() << "'" << text << "' was read as a number";
    } catch (const ConversionError& error) {
      EXPECT_EQ(std::string(error.what()), "'" + text + "' is not a number (osgb:height)");
    }
  }
}

}  // namespace
}  // namespace quarvel::test
