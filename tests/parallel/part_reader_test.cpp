// Where the scan on several cores cuts a file into parts, read straight from a PartReader.
#include "parallel/part_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "input/byte_source.h"

namespace quarvel {
namespace {

// A Topography file laid out piece by piece, with where each feature's first line starts.
struct Layout {
  std::string bytes;
  std::vector<std::size_t> featureStarts;
  std::vector<std::size_t> featureEnds;

  // Lines that are no feature's (a prelude), about size bytes.
  Layout& Filler(std::size_t size) {
    const std::size_t end = bytes.size() + size;
    while (bytes.size() < end) bytes += "<osgb:queryExtent>0 0 1 1</osgb:queryExtent>\n";
    return *this;
  }
  // A feature of about size bytes, its coordinates on short lines, or on one line of size
  // bytes when oneLine is set.
  Layout& Feature(std::size_t size, bool oneLine = false) {
    bytes += "<osgb:topographicMember>\n";
    featureStarts.push_back(bytes.size());
    bytes += "<osgb:TopographicArea fid='osgb" + std::to_string(featureStarts.size()) + "'>\n";
    if (oneLine) {
      bytes += "<gml:coordinates>" + std::string(size, '1') + "</gml:coordinates>\n";
    } else {
      const std::size_t end = bytes.size() + size;
      while (bytes.size() < end) bytes += "<gml:coordinates>1,2 3,4 5,6</gml:coordinates>\n";
    }
    bytes += "</osgb:TopographicArea>\n</osgb:topographicMember>\n";
    featureEnds.push_back(bytes.size());
    return *this;
  }
  Layout& Features(std::size_t count, std::size_t size) {
    for (std::size_t i = 0; i < count; ++i) Feature(size);
    return *this;
  }
  bool IsFeatureStart(std::size_t at) const {
    return std::find(featureStarts.begin(), featureStarts.end(), at) != featureStarts.end();
  }
  bool IsLineStart(std::size_t at) const { return at == 0 || bytes[at - 1] == '\n'; }
};

Layout Header() {
  Layout layout;
  layout.bytes = "<?xml version='1.0'?>\n<osgb:FeatureCollection fid='GDS-1'>\n";
  return layout;
}

struct Part {
  std::size_t begin = 0;
  std::size_t end = 0;
};

struct Walk {
  std::vector<Part> parts;
  std::size_t restFrom = 0;  // where the parts stopped and the serial scan's bytes begin
};

// Takes every part of the file and then the rest; checks what holds for every cut: the parts
// and the rest are the file in order, each part ends at a line start, and each carries the
// bytes that follow it as its look-ahead.
Walk WalkParts(const std::string& file, std::size_t partBytes) {
  PartReader reader(OpenMemorySource(file), partBytes, Product::Topo);
  Walk walk;
  const std::string_view bytes(file);
  std::size_t at = 0;
  while (std::shared_ptr<ScanPart> part = reader.Next()) {
    const Part cut{at, at + part->size};
    EXPECT_GT(part->size, 0U);
    EXPECT_EQ(part->Bytes(), bytes.substr(at, part->size)) << "part at " << at;
    EXPECT_TRUE(cut.end == file.size() || file[cut.end - 1] == '\n') << "cut at " << cut.end;
    const std::size_t lookahead = std::min(kLookahead, file.size() - cut.end);
    EXPECT_EQ(part->WithLookahead(), bytes.substr(at, part->size + lookahead))
        << "look-ahead of the part at " << at;
    EXPECT_EQ(part->lookaheadEndsFile, cut.end + lookahead == file.size());
    EXPECT_EQ(part->last, cut.end == file.size());
    walk.parts.push_back(cut);
    at = cut.end;
  }
  walk.restFrom = at;
  std::string rest;
  char buffer[4096];
  for (std::size_t got; (got = reader.ReadRest(buffer, sizeof buffer)) > 0;)
    rest.append(buffer, got);
  EXPECT_EQ(rest, bytes.substr(at)) << "the rest, from " << at;
  return walk;
}

// The end of the first line starting at or after at.
std::size_t LineEndAfter(const std::string& bytes, std::size_t at) {
  return bytes.find('\n', at) + 1;
}

// The last line start in (begin, limit) whose line ends (its '\n' included) before limit, and
// that begins a feature when features is set; 0 when there is none.
std::size_t LastFittingLine(const Layout& file, std::size_t begin, std::size_t limit,
                            bool features) {
  std::size_t found = 0;
  for (std::size_t at = begin + 1; at < limit; ++at) {
    if (!file.IsLineStart(at) || (features && !file.IsFeatureStart(at))) continue;
    if (LineEndAfter(file.bytes, at) < limit) found = at;
  }
  return found;
}

struct CutCase {
  const char* name;
  std::function<Layout()> file;
  std::size_t partBytes;
  std::function<void(const Layout&, const Walk&, std::size_t partBytes)> check;
};

const CutCase kCutCases[] = {
    {"features smaller than a part: each cut before the last feature that fits",
     [] { return Header().Features(300, 250); }, 2000,
     [](const Layout& file, const Walk& walk, std::size_t partBytes) {
       ASSERT_GT(walk.parts.size(), 20U);
       EXPECT_EQ(walk.restFrom, file.bytes.size());
       for (std::size_t i = 0; i + 1 < walk.parts.size(); ++i) {
         const Part& part = walk.parts[i];
         EXPECT_TRUE(file.IsFeatureStart(part.end)) << "part " << i;
         EXPECT_EQ(part.end, LastFittingLine(file, part.begin, part.begin + partBytes, true))
             << "part " << i;
       }
     }},
    {"no feature begins in the part: cut at the last line that fits",
     [] { return Header().Filler(60 << 10).Features(10, 250); }, 2000,
     [](const Layout& file, const Walk& walk, std::size_t partBytes) {
       ASSERT_GT(walk.parts.size(), 5U);
       for (std::size_t i = 0; walk.parts[i].end < file.featureStarts[0] - 2 * partBytes; ++i) {
         const Part& part = walk.parts[i];
         EXPECT_FALSE(file.IsFeatureStart(part.end)) << "part " << i;
         EXPECT_EQ(part.end, LastFittingLine(file, part.begin, part.begin + partBytes, false))
             << "part " << i;
       }
     }},
    {"a feature larger than a part: its part grows to hold it whole",
     [] { return Header().Features(5, 250).Feature(50 << 10).Features(150, 250); }, 2000,
     [](const Layout& file, const Walk& walk, std::size_t partBytes) {
       const std::size_t big = file.featureStarts[5];
       const auto holder = std::find_if(walk.parts.begin(), walk.parts.end(),
                                        [big](const Part& part) { return part.end > big; });
       ASSERT_NE(holder, walk.parts.end());
       EXPECT_LE(holder->begin, big);
       EXPECT_GE(holder->end, file.featureEnds[5]);
       EXPECT_TRUE(file.IsFeatureStart(holder->end));
       EXPECT_LT(holder->end - holder->begin, (50 << 10) + 2 * partBytes);
     }},
    {"a feature of more than kForcedCutParts parts: cut inside, at a line",
     [] { return Header().Features(2, 100).Feature(200 << 10).Features(20, 100); }, 2048,
     [](const Layout& file, const Walk& walk, std::size_t partBytes) {
       const std::size_t big = file.featureStarts[2];
       const auto first = std::find_if(walk.parts.begin(), walk.parts.end(),
                                       [big](const Part& part) { return part.begin == big; });
       ASSERT_NE(first, walk.parts.end()) << "a part begins at the large feature";
       EXPECT_LT(first->end, file.featureEnds[2]) << "cut inside the feature";
       // The part with its look-ahead reached kForcedCutParts parts' worth.
       EXPECT_GE(first->end - first->begin + kLookahead, partBytes * (kForcedCutParts - 1));
       EXPECT_LE(first->end - first->begin + kLookahead, partBytes * (kForcedCutParts + 1));
       EXPECT_EQ(walk.restFrom, file.bytes.size());
     }},
    {"a line of kLongLineParts parts: no more parts, the rest left whole to the serial scan",
     [] {
       return Header().Features(30, 100).Feature(20 << 10, /*oneLine=*/true).Features(30, 100);
     },
     256,
     [](const Layout& file, const Walk& walk, std::size_t) {
       const std::size_t longLine = LineEndAfter(file.bytes, file.featureStarts[30]);
       ASSERT_FALSE(walk.parts.empty());
       EXPECT_LE(walk.restFrom, longLine) << "no part holds the long line";
       EXPECT_GT(walk.restFrom, file.featureStarts[20]) << "the parts before it were handed out";
     }},
};

TEST(PartReaderTest, CutsWhereTheRulesSay) {
  for (const CutCase& test : kCutCases) {
    SCOPED_TRACE(test.name);
    const Layout file = test.file();
    const Walk walk = WalkParts(file.bytes, test.partBytes);
    test.check(file, walk, test.partBytes);
  }
}

TEST(PartReaderTest, FindCutTakesTheLastLineThatBeginsAFeatureOrAnyLine) {
  const std::string feature = "<osgb:TopographicArea fid='osgb1'>";
  struct Case {
    std::string bytes;
    std::size_t from;
    bool anyLine;
    std::size_t cut;
  };
  const std::vector<Case> cases = {
      // The last feature line wins; the one before is passed over.
      {"a\n" + feature + "\nb\n" + feature + "\nc\n", 0, false, 2 + feature.size() + 3},
      // A feature line without its line end is not taken.
      {"a\n" + feature, 0, false, 0},
      {"a\nb\n" + feature, 0, true, 2},
      // No feature: the last complete line, or nothing.
      {"a\nb\nc\nd", 0, true, 4},
      {"a\nb\nc\nd", 0, false, 0},
      // CR LF: the line starts after the pair, never between.
      {"a\r\n" + feature + "\r\nb\r\n", 0, false, 3},
      // A line ending the bytes is not taken: it is seen whole only from the byte after it.
      {"a\r\nb\r\nc\r\n", 0, true, 3},
      {"a\nb\n", 0, true, 0},
      // A line starting before from is not looked at.
      {"a\n" + feature + "\nb\n", 3, false, 0},
      // A feature line at the very start is no cut.
      {feature + "\nb\n", 0, false, 0},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(FindCut(test.bytes, test.from, Product::Topo, test.anyLine), test.cut)
        << test.bytes << " from " << test.from << (test.anyLine ? " any line" : "");
  }
}

}  // namespace
}  // namespace quarvel
