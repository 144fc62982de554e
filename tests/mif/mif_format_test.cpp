/*
 * Pins down, byte for byte, the text that the MIF and MID writers produce, from single numbers up
 * to rows, the header and whole graphic objects. Numbers are checked against literal text and also
 * against a second route to the same text, so an error in one route shows as a difference. The
 * object writers run on an OutputFile held in memory, whose content Written hands back as a
 * string. The header goes through a real file in a temporary directory, which has to be closed
 * before it is read back.
 */
#include "mif/mif_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/test_host.h"

namespace quarvel {
namespace {

struct FixedCase {
  double value;
  int decimals;
  const char* text;
};

// The digits that get rounded are those of the shortest decimal that reads back as the same
// double, not the exact binary value. The double for 2.675 lies slightly below it, so rounding the
// exact value would give 2.67; the shortest form is a tie and goes away from zero to 2.68. A
// result of zero carries no sign, so -0.04 gives "0.0" while -0.05 gives "-0.1".
TEST(NumberPatternTest, RoundsTheShortestDecimalHalfAwayFromZero) {
  const FixedCase cases[] = {
      {12.25, 1, "12.3"},    {0.15, 1, "0.2"},
      {48.75, 1, "48.8"},    {48, 1, "48.0"},
      {2.675, 2, "2.68"},    {-2.675, 2, "-2.68"},
      {0, 6, "0.000000"},    {3674.50365, 6, "3674.503650"},
      {-0.04, 1, "0.0"},     {-0.05, 1, "-0.1"},
      {-0.0, 1, "0.0"},      {9.9999, 2, "10.00"},
      {0.0005, 3, "0.001"},  {0.00049, 3, "0.000"},
      {1e-7, 6, "0.000000"}, {5e-7, 6, "0.000001"},
      {123.4, 3, "123.400"}, {1e20, 1, "100000000000000000000.0"},
      {-179.9, 1, "-179.9"}, {203.2, 3, "203.200"},
      {99.95, 1, "100.0"},   {4, 2, "4.00"},
  };
  for (const FixedCase& c : cases) {
    std::string out;
    AppendFixed(out, c.value, c.decimals);
    EXPECT_EQ(out, c.text) << c.value << " with " << c.decimals << " decimals";
  }
}

// The quick path for values that are already decimals with those places must write what the
// general path writes, also next to it: ties, values with one place too many, large values,
// values just off a decimal and values read from GML texts.
TEST(NumberPatternTest, QuickPathWritesWhatTheGeneralPathWrites) {
  std::vector<double> values = {0.0,
                                -0.0,
                                0.5,
                                -0.5,
                                1.5,
                                2.5,
                                0.125,
                                0.375,
                                1e-6,
                                -1e-6,
                                5e-7,
                                4.9999995e-7,
                                1e14,
                                1e15,
                                999999999.999999,
                                -999999999.9999995,
                                1e9,
                                123456789012345.0,
                                0.1 + 0.2,
                                4487.313215};
  // The constant seed makes a failing value come up again on the next run with the same standard
  // library.
  std::mt19937_64 random(26);
  std::uniform_int_distribution<std::int64_t> units(-2'000'000'000'000, 2'000'000'000'000);
  for (int i = 0; i < 20000; ++i) {
    const std::int64_t whole = units(random);
    // Dividing by 1e7 can leave one place more than six decimals hold: 12345678 becomes 1.2345678,
    // which has to be rounded. For a positive value, the two nextafter calls add the doubles just
    // below and just above it, which are close to a short decimal without being one.
    for (const double scale : {1.0, 10.0, 1e3, 1e6, 1e7}) {
      const double value = static_cast<double>(whole) / scale;
      values.insert(values.end(),
                    {value, std::nextafter(value, 0.0), std::nextafter(value, 1e300)});
    }
  }
  for (const double value : values) {
    for (int decimals = 0; decimals <= 7; ++decimals) {
      std::string quick;
      std::string general;
      AppendFixed(quick, value, decimals);
      AppendFixedFromShortest(general, value, decimals);
      // Stops at the first difference, since some 300,000 values are each tried with eight numbers
      // of decimals. The hexfloat output names the exact double, which a rounded decimal would
      // not.
      ASSERT_EQ(quick, general) << std::hexfloat << value << " with " << decimals << " decimals";
    }
  }
}

TEST(MidRowTest, QuotesOnlyTextHoldingTheDelimiterOrAQuote) {
  std::string buffer;
  MidRow row(buffer);
  // An empty text leaves nothing between its delimiters, and a backslash alone does not call for
  // quotes. Inside a quoted text each quote is doubled, unlike in a MIF text object, where a
  // backslash goes before it.
  row.Text("plain")
      .Text("")
      .Text("a,b")
      .Text("say \"hi\"")
      .Text("back\\slash")
      .Integer(-12)
      .Fixed(0, 6)
      .Raw("20011105");
  EXPECT_EQ(row.View(), "plain,,\"a,b\",\"say \"\"hi\"\"\",back\\slash,-12,0.000000,20011105");
}

// The row's room is reused and grows only when a row needs more: a row longer than any before,
// and one shorter after it, keep every byte and no stale one.
TEST(MidRowTest, RowsLongerAndShorterThanTheRoomReadWhole) {
  std::string buffer;
  const std::string quotes(300, '"');
  const std::string wide(5000, 'w');
  {
    // This row ends with its block before the next one is built on the same buffer. The smallest
    // 64-bit integer takes 20 characters, sign included, and has no positive counterpart in its
    // own type, so code that simply negates it would fail here.
    MidRow row(buffer);
    row.Text("").Integer(std::numeric_limits<std::int64_t>::min()).Text(quotes).Raw(wide);
    // Its 300 quotes doubled, between the two that quote it.
    EXPECT_EQ(row.View(), ",-9223372036854775808," + std::string(602, '"') + "," + wide);
  }
  MidRow row(buffer);
  row.Raw("a").Integer(0);
  EXPECT_EQ(row.View(), "a,0");
  // A new row on a used buffer starts out empty, although the buffer held text before.
  EXPECT_EQ(MidRow(buffer).View(), "");
}

// A row's fixed decimals are written in place; they read as AppendFixed's, whether the value
// is a decimal of that many places or not, with the zeros padded before the point.
TEST(MidRowTest, FixedReadsAsAppendFixed) {
  const struct {
    double value;
    int decimals;
    std::string_view text;
  } cases[] = {
      {0.05, 3, "0.050"},
      {-0.5, 1, "-0.5"},
      {-3, 2, "-3.00"},
      {1234.5678, 6, "1234.567800"},
      {0.000001, 6, "0.000001"},
      {-0.000001, 6, "-0.000001"},
      {7, 0, "7"},
      {12.5, 0, "13"},
      {-0.0, 2, "0.00"},
      {0.1 + 0.2, 1, "0.3"},
      {999999999.9999996, 6, "1000000000.000000"},
      {123456789012.5, 1, "123456789012.5"},
  };
  // Both routes are held to the literal text, so a mistake they share cannot pass as agreement. In
  // 0.05 with three decimals the digits are only 50, so zeros have to be filled in to reach
  // "0.050"; 999999999.9999996 carries into a tenth whole digit.
  for (const auto& c : cases) {
    std::string buffer;
    MidRow row(buffer);
    row.Fixed(c.value, c.decimals);
    std::string general;
    AppendFixed(general, c.value, c.decimals);
    EXPECT_EQ(row.View(), c.text) << c.value << " with " << c.decimals << " decimals";
    EXPECT_EQ(general, c.text) << c.value << " with " << c.decimals << " decimals";
  }
}

TEST(MifHeaderTest, WritesThePreambleColumnsAndData) {
  test::TempDir dir;
  {
    OutputFile mif;
    mif.Create((dir / "x.mif").string());
    const ColumnDeclaration columns[] = {{"TOID", "char (16)"}, {"Version", "integer"}};
    WriteMifHeader(mif, columns, "WindowsLatin1");
    // The file has to be closed first, because written text may still sit in its buffer.
    mif.Close();
  }
  EXPECT_EQ(test::ReadFile(dir / "x.mif"),
            "version 300\r\n"
            "Charset \"WindowsLatin1\"\r\n"
            "Delimiter \",\"\r\n"
            "CoordSys Earth Projection 8, 79, \"m\", -2, 49, 0.9996012717, 400000, -100000\r\n"
            "Columns 2\r\n"
            "  TOID char (16)\r\n"
            "  Version integer\r\n"
            "DATA\r\n"
            "\r\n");
}

// The coordinates are copied as text and not parsed as numbers, so "-0.000" and "+7" keep their
// signs and digits. Only the first comma turns into a space: "1,2,3" comes out as "1 2,3".
TEST(VertexTest, ReplacesOnlyTheFirstComma) {
  std::string out;
  AppendVertex(out, "100.5,200.25");
  out.push_back('|');
  AppendVertex(out, "1,2,3");
  out.push_back('|');
  AppendVertex(out, "-0.000,+7");
  EXPECT_EQ(out, "100.5 200.25|1 2,3|-0.000 +7");
}

// Works on a file made with CreateInMemory. The result is a copy, because the view refers to bytes
// owned by the block, which ends with this function.
std::string Written(OutputFile& file) {
  TextBlock block;
  file.TakeContent(block, 0);
  return std::string(block.View());
}

TEST(RegionObjectTest, OuterRingFromMemoryOrSpillFileThenHolesBrushAndPen) {
  const std::string outer = "0 0\r\n4 0\r\n4 4\r\n0 0\r\n";
  const std::string holes = "4\r\n1 1\r\n2 1\r\n2 2\r\n1 1\r\n";
  const std::string expected =
      "Region 2\r\n4\r\n" + outer + holes + "Brush (2,1)\r\nPen (1,2,0)\r\n";
  // The 2 after "Region" is the one hole plus the outer ring. The outer ring's vertex count, 4, is
  // passed separately and written before its coordinates, while the text of the holes already
  // contains its own count.
  OutputFile fromMemory;
  fromMemory.CreateInMemory();
  WriteRegionObject(fromMemory, 4, outer, 1, holes, "Brush (2,1)", "Pen (1,2,0)");
  EXPECT_EQ(Written(fromMemory), expected);

  // The overload that takes a file copies the ring from that file's content, and the result has to
  // match the one built from a string.
  OutputFile spill;
  spill.CreateInMemory();
  spill.Write(outer);
  OutputFile fromSpill;
  fromSpill.CreateInMemory();
  WriteRegionObject(fromSpill, 4, spill, 1, holes, "Brush (2,1)", "Pen (1,2,0)");
  EXPECT_EQ(Written(fromSpill), expected);
}

// Each writer stands "none" in for an object without coordinates, so the rows stay paired.
TEST(NoObjectTest, EveryKindWithoutCoordinatesIsNone) {
  OutputFile mif;
  mif.CreateInMemory();
  std::string scratch;
  // The region has no outer vertices, so its hole text, brush and pen are dropped too. One vertex
  // is not enough for a line, and the point has empty coordinates. Each call still adds exactly
  // one line to the shared file.
  WriteRegionObject(mif, 0, "", 2, "3\r\n", "Brush (1)", "Pen (1)");
  WritePlineObject(mif, 1, "5 5\r\n", "Pen (1)");
  WritePointObject(mif, "", "Symbol (1)", true, scratch);
  WriteNoObject(mif);
  EXPECT_EQ(Written(mif), "none\r\nnone\r\nnone\r\nnone\r\n");
}

TEST(TextObjectTest, EscapesTheStringAndRoundsCornersAndAngle) {
  OutputFile mif;
  mif.CreateInMemory();
  std::string scratch;
  // Corners are rounded to three decimals and the angle to one, by the same half-away-from-zero
  // rule: 200.0005 becomes 200.001, -0.0001 becomes 0.000 without a sign, and -179.95 becomes
  // -180.0.
  const TextBox box{100.0004, 200.0005, 110.25, -0.0001};
  WriteTextObject(mif, "Say \"Hi\" \\ bye", box, "Font (\"Arial\",0,0,0)", -179.95, scratch);
  EXPECT_EQ(Written(mif),
            "Text \r\n"
            "\"Say \\\"Hi\\\" \\\\ bye\"\r\n"
            "100.000 200.001 110.250 0.000\r\n"
            "Font (\"Arial\",0,0,0)\r\n"
            "Angle -180.0\r\n");
}

}  // namespace
}  // namespace quarvel
