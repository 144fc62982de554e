// Reading back the layer files this program writes: objects are cut by their structure, so
// coordinate text never passes for the start of an object, and a cut text asks for more.
#include "update/layer_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quarvel::test {
namespace {

// The name becomes part of the test's name, so it must be unique and alphanumeric. The end is
// compared only for Complete; other cases put 0.
struct ObjectCase {
  const char* name;
  std::string text;
  bool atEnd;
  ObjectScan scan;
  std::size_t end;  // of the first object
};

// Two rings, each led by its vertex count. The first 20 characters stop inside the second vertex
// line: 10 for the region line, 3 for the count and 5 for the first vertex make 18.
const std::string kRegion =
    "Region 2\r\n3\r\n1 1\r\n2 2\r\n1 1\r\n2\r\n5 5\r\n6 6\r\nBrush (2,1,1)\r\nPen (1,2,1)\r\n";
const std::string kPline = "Pline 2\r\n1 1\r\n2 2\r\nPen (1,2,0)\r\n";
const std::string kPoint = "Point 1.00 2.00\r\nSymbol (34,0,4,\"MapInfo Symbols\",0,0)\r\n\r\n";
const std::string kText =
    "Text \r\n\"Mill Lane\"\r\n1 2 3 4\r\nFont (\"Arial\",0,0,0)\r\nAngle 1\r\n";
// Vertex text is copied from the input as it stands: here it reads like an object's start.
const std::string kTrickyPline = "Pline 3\r\nRegion 1\r\nnone\r\nPoint 1\r\nPen (1,2,0)\r\n";

class ObjectEnds : public testing::TestWithParam<ObjectCase> {};

TEST_P(ObjectEnds, CutWhereTheNextObjectBegins) {
  const ObjectCase& c = GetParam();
  const ObjectEnd end = FindObjectEnd(c.text, c.atEnd);
  EXPECT_EQ(end.scan, c.scan);
  if (c.scan == ObjectScan::Complete) {
    EXPECT_EQ(end.end, c.end);
  }
}

// The same whole region is Complete at the end of the file but NeedMore before it, since text yet
// to come may still belong to it. In kTrickyPline the count 3 claims the next three lines as
// vertices whatever they say, so the object runs on to its Pen line.
INSTANTIATE_TEST_SUITE_P(
    Objects, ObjectEnds,
    testing::Values(
        ObjectCase{"RegionBeforePline", kRegion + kPline, false, ObjectScan::Complete,
                   kRegion.size()},
        ObjectCase{"RegionLastInFile", kRegion, true, ObjectScan::Complete, kRegion.size()},
        ObjectCase{"RegionNotKnownToEndYet", kRegion, false, ObjectScan::NeedMore, 0},
        ObjectCase{"RegionCutInARing", kRegion.substr(0, 20), false, ObjectScan::NeedMore, 0},
        ObjectCase{"RegionCutAtTheFilesEnd", kRegion.substr(0, 20), true, ObjectScan::Damaged, 0},
        ObjectCase{"PointWithEmptyLine", kPoint + kText, false, ObjectScan::Complete,
                   kPoint.size()},
        ObjectCase{"TextBeforeNone", kText + "none\r\n", false, ObjectScan::Complete, kText.size()},
        ObjectCase{"NoneBeforePoint", "none\r\n" + kPoint, false, ObjectScan::Complete, 6},
        ObjectCase{"VerticesThatReadLikeObjects", kTrickyPline + kPline, false,
                   ObjectScan::Complete, kTrickyPline.size()},
        ObjectCase{"StyleLineFirst", "Pen (1,2,0)\r\n" + kPline, false, ObjectScan::Damaged, 0},
        ObjectCase{"CountNotANumber", "Pline x\r\n1 1\r\n", true, ObjectScan::Damaged, 0},
        ObjectCase{"RingCountNotANumber", "Region 1\r\n-3\r\n", true, ObjectScan::Damaged, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(RowKeys, ReadTheToidAndVersionBareOrQuoted) {
  RowKey key;
  ASSERT_TRUE(ReadRowKey("1000000012345001,3,20240517,Buildings\r\n", key));
  EXPECT_EQ(key.toid, "1000000012345001");
  EXPECT_EQ(key.version, 3);
  // A comma inside quotes does not end the field, and a doubled quote stands for one.
  ASSERT_TRUE(ReadRowKey("\"a,\"\"b\",12\r\n", key));
  EXPECT_EQ(key.toid, "a,\"b");
  EXPECT_EQ(key.version, 12);
  // The end of the text may close the version, with no comma or line end.
  ASSERT_TRUE(ReadRowKey("x,7", key));
  EXPECT_EQ(key.version, 7);
  // Refused in turn: empty text, no version field, an empty version, a letter as version, an
  // unclosed quote, and digits followed by a letter.
  for (const char* bad : {"", "1000", "1000,", "1000,x,", "\"open,3", "1,3x,"}) {
    EXPECT_FALSE(ReadRowKey(bad, key)) << bad;
  }
}

}  // namespace
}  // namespace quarvel::test
