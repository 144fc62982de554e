// Coordinate text is split into vertex lines sixteen bytes at a time; checked here against the
// plain rule (tuples split at runs of blanks, tabs and line ends, the first comma of each made
// a blank) on many generated texts: tuples of every length, none, one or two commas, every
// separator, tuples across the sixteen-byte steps and at the very end of the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/conversion.h"
#include "support/test_host.h"

namespace quarvel::test {
namespace {

// The plain rule: the text is split into tokens at runs of blanks, tabs and line ends; a pair
// split by them ("x, y", "x ,y", "x , y") is joined back with one blank between its tokens: a
// tuple that has no comma takes a next token that begins with one, a tuple whose first comma
// is its last character takes any next token. Each tuple then has its first comma made a
// blank and its trailing blanks removed. A line of fewer than two vertices is written "none".
std::vector<std::string> ExpectedVertices(const std::string& text) {
  std::vector<std::string> tokens;
  std::string token;
  for (char c : text + " ") {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token.push_back(c);
    }
  }
  std::vector<std::string> tuples;
  for (const std::string& next : tokens) {
    if (!tuples.empty()) {
      const std::string& last = tuples.back();
      const std::size_t comma = last.find(',');
      const bool open = comma == std::string::npos ? next.front() == ',' : comma == last.size() - 1;
      if (open) {
        tuples.back() += " " + next;
        continue;
      }
    }
    tuples.push_back(next);
  }
  std::vector<std::string> vertices;
  for (std::string tuple : tuples) {
    const std::size_t comma = tuple.find(',');
    if (comma != std::string::npos) tuple[comma] = ' ';
    tuple.erase(tuple.find_last_not_of(' ') + 1);
    vertices.push_back(tuple);
  }
  if (vertices.size() < 2) vertices.clear();
  return vertices;
}

// The vertex lines of the one line object in a _tl.mif.
std::vector<std::string> WrittenVertices(const std::string& mif) {
  const std::size_t pline = mif.find("Pline ");
  if (pline == std::string::npos) {
    EXPECT_NE(mif.find("DATA\r\n\r\nnone\r\n"), std::string::npos) << "neither Pline nor none";
    return {};
  }
  std::vector<std::string> lines;
  std::size_t at = mif.find("\r\n", pline) + 2;
  for (std::size_t next; (next = mif.find("\r\n", at)) != std::string::npos; at = next + 2) {
    lines.push_back(mif.substr(at, next - at));
  }
  // The last line is the pen clause.
  if (!lines.empty()) lines.pop_back();
  return lines;
}

std::string LineFeature(const std::string& coordinates) {
  return "<?xml version='1.0'?>\n<osgb:FeatureCollection fid='x'>\n<osgb:topographicMember>\n"
         "<osgb:TopographicLine fid='osgb1000000000000001'>\n"
         "<osgb:featureCode>10115</osgb:featureCode>\n<gml:coordinates>" +
         coordinates +
         "</gml:coordinates>\n</osgb:TopographicLine>\n</osgb:topographicMember>\n"
         "</osgb:FeatureCollection>\n";
}

TEST(CoordinatesTest, GeneratedTextsSplitAsThePlainRuleSays) {
  const std::string separators[] = {" ", "  ", "\t", " \t\r\n ", "   \t\n   "};
  const char tupleChars[] = "0123456789.,-";
  unsigned state = 2024;
  auto next = [&state](unsigned bound) {
    state = state * 1103515245U + 12345U;
    return (state >> 16) % bound;
  };
  TempDir folder;
  for (int round = 0; round < 60; ++round) {
    std::string text = next(2) == 0 ? "" : separators[next(5)];
    const unsigned tuples = 1 + next(12);
    for (unsigned t = 0; t < tuples; ++t) {
      const unsigned length = 1 + next(40);
      for (unsigned i = 0; i < length; ++i) text.push_back(tupleChars[next(13)]);
      if (t + 1 < tuples || next(2) == 0) text += separators[next(5)];
    }
    SCOPED_TRACE("coordinates '" + text + "'");
    WriteFile(folder / "line.gml", LineFeature(text));
    RecordingHost host;
    ASSERT_TRUE(Convert(host, {folder / "line.gml"}, folder.path()).completed);
    EXPECT_EQ(WrittenVertices(ReadFile(folder / "line_tl.mif")), ExpectedVertices(text));
  }
}

}  // namespace
}  // namespace quarvel::test

namespace quarvel::test {
namespace {

std::string PointFeature(const std::string& coordinates) {
  return "<osgb:FeatureCollection fid='x'>\n<osgb:topographicMember>\n"
         "<osgb:TopographicPoint fid='osgb1000000000000001'>\n"
         "<gml:Point srsName='osgb:BNG'>\n<gml:coordinates>" +
         coordinates +
         "</gml:coordinates>\n</gml:Point>\n</osgb:TopographicPoint>\n"
         "</osgb:topographicMember>\n</osgb:FeatureCollection>\n";
}

// A single pair keeps both of its numbers however blanks and line ends split it; the point text
// is otherwise made as the rule says: trailing blanks removed, then the first comma a blank.
TEST(CoordinatesTest, APointPairKeepsBothNumbersWhereverItIsSplit) {
  const struct {
    std::string coordinates;
    std::string object;
  } cases[] = {
      {"100.5,200.25", "Point 100.5 200.25"},
      {"100.5,200.25   ", "Point 100.5 200.25"},
      {"100.5, 200.25", "Point 100.5  200.25"},
      {"100.5 ,200.25", "Point 100.5  200.25"},
      {"100.5 , 200.25", "Point 100.5   200.25"},
      {"100.5,\n        200.25", "Point 100.5  200.25"},
      {"100.5\n,200.25", "Point 100.5  200.25"},
      {"100.5 200.25", "Point 100.5 200.25"},
      {"100.5\n200.25", "Point 100.5 200.25"},
      {",200.25", "Point  200.25"},
      {"100.5,", "Point 100.5 "},
      {"100.5,200.25 300,400", "Point 100.5 200.25"},
      {"   ", "none"},
  };
  TempDir folder;
  for (const auto& c : cases) {
    SCOPED_TRACE("coordinates '" + c.coordinates + "'");
    WriteFile(folder / "point.gml", PointFeature(c.coordinates));
    RecordingHost host;
    ASSERT_TRUE(Convert(host, {folder / "point.gml"}, folder.path()).completed);
    const std::string mif = ReadFile(folder / "point_tp.mif");
    const std::size_t data = mif.find("DATA\r\n\r\n") + 8;
    EXPECT_EQ(mif.substr(data, mif.find("\r\n", data) - data), c.object);
  }
}

}  // namespace
}  // namespace quarvel::test

namespace quarvel::test {
namespace {

// The vertex lines of every line object in a _tl.mif, one list per object.
std::vector<std::vector<std::string>> WrittenPlines(const std::string& mif) {
  std::vector<std::vector<std::string>> plines;
  for (std::size_t at = mif.find("Pline "); at != std::string::npos; at = mif.find("Pline ", at)) {
    const std::size_t count = std::stoul(mif.substr(at + 6));
    at = mif.find("\r\n", at) + 2;
    std::vector<std::string>& vertices = plines.emplace_back();
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t end = mif.find("\r\n", at);
      vertices.push_back(mif.substr(at, end - at));
      at = end + 2;
    }
  }
  return plines;
}

// The room vertex lines are written into outlives a feature: a line read after a longer one,
// after a point (whose text takes the same room) or after a pair left open at the end of the
// room's text holds nothing of what stood there before.
TEST(CoordinatesTest, EachLineHoldsOnlyItsOwnVertices) {
  std::string longText;
  for (int i = 0; i < 3000; ++i) longText += std::to_string(100000 + i) + ".5,20000" + " ";
  const std::string texts[] = {longText,   "1,2 3,4",          "5,6\n  7,8 9,",
                               "10 11,12", longText + "1,\n2", "13,14 15,16"};
  std::string gml = "<osgb:FeatureCollection fid='x'>\n";
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    gml += "<osgb:topographicMember>\n<osgb:TopographicLine fid='osgb100000000000000" +
           std::to_string(i) + "'>\n<osgb:featureCode>10115</osgb:featureCode>\n<gml:coordinates>" +
           texts[i] +
           "</gml:coordinates>\n</osgb:TopographicLine>\n</osgb:topographicMember>\n"
           "<osgb:topographicMember>\n<osgb:TopographicPoint fid='osgb2000000000000001'>\n"
           "<gml:Point srsName='osgb:BNG'>\n<gml:coordinates>7,8</gml:coordinates>\n"
           "</gml:Point>\n</osgb:TopographicPoint>\n</osgb:topographicMember>\n";
  }
  gml += "</osgb:FeatureCollection>\n";
  TempDir folder;
  WriteFile(folder / "lines.gml", gml);
  RecordingHost host;
  ASSERT_TRUE(Convert(host, {folder / "lines.gml"}, folder.path()).completed);
  const std::vector<std::vector<std::string>> written =
      WrittenPlines(ReadFile(folder / "lines_tl.mif"));
  ASSERT_EQ(written.size(), std::size(texts));
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_EQ(written[i], ExpectedVertices(texts[i]));
  }
}

}  // namespace
}  // namespace quarvel::test
