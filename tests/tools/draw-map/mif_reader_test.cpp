/*
 * Feeds MIF text held in memory to the reader and checks the layer that comes back: its objects,
 * its charset and its tallies of what was passed over. The tests share one header and append
 * object lines to it, so each body shows just the lines under test. Style lines such as Pen, Brush
 * and Symbol follow the object they belong to, and much of the checking is about which object a
 * clause lands on. Malformed input is expected to show up in the tallies while the readable
 * objects around it survive.
 */
#include "mif_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace drawmap {
namespace {

// Wraps the text in a stream because ReadMif takes one; no file is touched, and line ends reach
// the reader exactly as the test spells them.
MifLayer Read(const std::string& text) {
  std::istringstream in(text);
  return ReadMif(in);
}

// The header as QUARVEL writes it, CR LF line ends included.
const std::string kHeader =
    "version 300\r\n"
    "Charset \"WindowsLatin1\"\r\n"
    "Delimiter \",\"\r\n"
    "CoordSys Earth Projection 8, 79, \"m\", -2, 49, 0.9996012717, 400000, -100000\r\n"
    "Columns 1\r\n"
    "  TOID char (16)\r\n"
    "DATA\r\n"
    "\r\n";

// The bodies carry both symbol forms, six arguments with a font and rotation and three arguments
// without, so the fields missing from the short form must come back as an empty font and a
// rotation of 0.
TEST(MifReader, ReadsEachObjectKindWithItsStyles) {
  const MifLayer layer = Read(kHeader +
                              "Region 2\r\n"
                              "5\r\n0 0\r\n10 0\r\n10 10\r\n0 10\r\n0 0\r\n"
                              "4\r\n2 2\r\n4 2\r\n4 4\r\n2 2\r\n"
                              "Brush (2,16764057,16764057)\r\n"
                              "Pen (1,2,16764057)\r\n"
                              "Pline 3\r\n1 1\r\n2 2\r\n3 1\r\n"
                              "Pen (1,8,16711935)\r\n"
                              "Point 437010.5 115020.25\r\n"
                              "  SYMBOL (108,32768,10,\"MapInfo Cartographic\",0,-135.0)\r\n"
                              "\r\n"
                              "Point 5 6\r\n"
                              "Symbol (34,255,3)\r\n"
                              "Text \r\n"
                              "\"Smith & Sons\"\r\n"
                              "100.000 203.200 108.000 200.000\r\n"
                              "Font (\"Arial\",0,2,16711935)\r\n"
                              "Angle 123.4\r\n");
  // Has to be an assertion that stops the test, since the lines below index objects 0 to 4
  // directly.
  ASSERT_EQ(layer.objects.size(), 5u);
  EXPECT_EQ(layer.charset, "WindowsLatin1");
  EXPECT_TRUE(layer.skipped.empty());
  EXPECT_EQ(layer.badClauses, 0u);

  // The second ring has four points and the first five, so a reader that mixed up the two point
  // counts would fail here.
  const MapObject& region = layer.objects[0];
  EXPECT_EQ(region.kind, ObjectKind::Region);
  ASSERT_EQ(region.parts.size(), 2u);
  EXPECT_EQ(region.parts[0].size(), 5u);
  ASSERT_EQ(region.parts[1].size(), 4u);
  EXPECT_DOUBLE_EQ(region.parts[1][1].x, 4);
  EXPECT_EQ(region.brush.pattern, 2);
  EXPECT_EQ(region.brush.fore, 16764057u);
  // A Brush with a third argument names a background colour, so the background is not transparent;
  // the two-argument Brush of the next test gives the opposite.
  EXPECT_FALSE(region.brush.transparentBack);
  EXPECT_EQ(region.pen.colour, 16764057u);

  const MapObject& line = layer.objects[1];
  EXPECT_EQ(line.kind, ObjectKind::Pline);
  ASSERT_EQ(line.parts.size(), 1u);
  EXPECT_EQ(line.parts[0].size(), 3u);
  EXPECT_EQ(line.pen.pattern, 8);
  EXPECT_EQ(line.pen.colour, 16711935u);

  const MapObject& symbol = layer.objects[2];
  EXPECT_EQ(symbol.kind, ObjectKind::Point);
  EXPECT_DOUBLE_EQ(symbol.parts[0][0].x, 437010.5);
  EXPECT_DOUBLE_EQ(symbol.parts[0][0].y, 115020.25);
  EXPECT_EQ(symbol.symbol.shape, 108);
  EXPECT_EQ(symbol.symbol.colour, 32768u);
  EXPECT_EQ(symbol.symbol.size, 10);
  EXPECT_EQ(symbol.symbol.font, "MapInfo Cartographic");
  EXPECT_DOUBLE_EQ(symbol.symbol.rotation, -135.0);

  const MapObject& point = layer.objects[3];
  EXPECT_EQ(point.symbol.shape, 34);
  EXPECT_EQ(point.symbol.colour, 255u);
  EXPECT_TRUE(point.symbol.font.empty());
  EXPECT_DOUBLE_EQ(point.symbol.rotation, 0);

  const MapObject& text = layer.objects[4];
  EXPECT_EQ(text.kind, ObjectKind::Text);
  EXPECT_EQ(text.text, "Smith & Sons");
  EXPECT_DOUBLE_EQ(text.corner1.y, 203.2);
  EXPECT_DOUBLE_EQ(text.corner2.x, 108);
  EXPECT_EQ(text.font.name, "Arial");
  EXPECT_EQ(text.font.colour, 16711935u);
  EXPECT_DOUBLE_EQ(text.angle, 123.4);
  // The text has no Justify line, so this is the default.
  EXPECT_EQ(text.justify, Justify::Left);
}

// The header ends its lines with CR LF and these bodies with LF alone, so the reader must accept
// both in one text. The layouts differ too: two points share one line, the Region's ring count
// stands on the line after the keyword, and the string stands on the Text line itself.
TEST(MifReader, ReadsTheOtherFormsOfMapInfo) {
  const MifLayer layer = Read(kHeader +
                              "Pline Multiple 2\n"
                              "2\n0 0 1 1\n"
                              "3\n5 5\n6 6\n7 5\n"
                              "Line 1 2 3 4\n"
                              "Region\n1\n4\n0 0\n1 0\n1 1\n0 0\n"
                              "Brush (16,32768)\n"
                              "Text \"Quay\"\n"
                              "  0 1 2 0\n"
                              "Justify Center\n");
  ASSERT_EQ(layer.objects.size(), 4u);
  const MapObject& multiple = layer.objects[0];
  ASSERT_EQ(multiple.parts.size(), 2u);
  // The line "0 0 1 1" holds two points, so point 1 is (1, 1): coordinates are taken as a run of
  // numbers, not one pair per line.
  EXPECT_DOUBLE_EQ(multiple.parts[0][1].y, 1);
  EXPECT_EQ(multiple.parts[1].size(), 3u);
  EXPECT_EQ(layer.objects[1].kind, ObjectKind::Pline);
  EXPECT_DOUBLE_EQ(layer.objects[1].parts[0][1].x, 3);
  EXPECT_EQ(layer.objects[2].parts[0].size(), 4u);
  EXPECT_TRUE(layer.objects[2].brush.transparentBack);
  EXPECT_EQ(layer.objects[3].text, "Quay");
  EXPECT_EQ(layer.objects[3].justify, Justify::Center);
}

// Whatever a file holds, reading goes on: unknown kinds and objects cut short are counted,
// and their clauses do not restyle the object before them.
TEST(MifReader, SkipsWhatItCannotDrawAndCountsIt) {
  const MifLayer layer = Read(kHeader +
                              "Point 1 1\n"
                              "Symbol (34,0,4)\n"
                              "Arc 0 0 10 10\n"
                              "  90 180\n"
                              "Pen (5,2,255)\n"
                              "none\n"
                              "Point \n"
                              "Symbol (35,0,4)\n"
                              "Region 1\n"
                              "5\n0 0\n1 0\n"
                              "Pline 2\n0 0\n1 1\n"
                              "Pen (1,2,bad)\n"
                              "\"stray\" 1\n");
  // Two objects remain, the first Point and the last Pline; Arc, the Point without coordinates and
  // the Region with two of its five points must not take up a place.
  ASSERT_EQ(layer.objects.size(), 2u);
  // Symbol 35 follows the Point that was dropped and Pen width 5 follows the Arc, so values of 34
  // and 1 here show that neither reached the kept Point.
  EXPECT_EQ(layer.objects[0].symbol.shape, 34);
  EXPECT_EQ(layer.objects[0].pen.width, 1);
  EXPECT_EQ(layer.objects[1].kind, ObjectKind::Pline);
  // The Pen with "bad" as its colour is counted in badClauses and leaves the colour at 0.
  EXPECT_EQ(layer.objects[1].pen.colour, 0u);
  EXPECT_EQ(layer.emptyObjects, 1u);
  EXPECT_EQ(layer.skipped.at("arc"), 1u);
  EXPECT_EQ(layer.skipped.at("point"), 1u);
  EXPECT_EQ(layer.skipped.at("region"), 1u);
  // Keys are the lower-case keyword, apart from this one for lines that start no object. The total
  // of 1 means the Arc's second line, "90 180", and the stray line are not both counted.
  EXPECT_EQ(layer.skipped.at("other lines"), 1u);
  EXPECT_EQ(layer.badClauses, 1u);
}

TEST(MifReader, AFileWithoutDataHasNoObjects) {
  EXPECT_TRUE(Read("version 300\nColumns 0\n").objects.empty());
  EXPECT_TRUE(Read(kHeader).objects.empty());
  EXPECT_TRUE(Read("").objects.empty());
}

}  // namespace
}  // namespace drawmap
