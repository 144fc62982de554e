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

std::vector<std::string> ExpectedVertices(const std::string& text) {
  std::vector<std::string> vertices;
  std::string tuple;
  auto flush = [&] {
    if (tuple.empty()) return;
    const std::size_t comma = tuple.find(',');
    if (comma != std::string::npos) tuple[comma] = ' ';
    vertices.push_back(tuple);
    tuple.clear();
  };
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      flush();
    } else {
      tuple.push_back(c);
    }
  }
  flush();
  return vertices;
}

// The vertex lines of the one line object in a _tl.mif.
std::vector<std::string> WrittenVertices(const std::string& mif) {
  const std::size_t pline = mif.find("Pline ");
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
