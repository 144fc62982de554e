#include "input/line_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/conversion_error.h"

namespace quarvel {
namespace {

// Serves a string in chunks of a chosen size, so line ends can fall across reads.
class StringSource final : public ByteSource {
 public:
  StringSource(std::string data, std::size_t chunk) : data_(std::move(data)), chunk_(chunk) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, chunk_, data_.size() - pos_});
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  std::uint64_t FileBytesRead() const override { return pos_; }
  std::uint64_t FileBytesTotal() const override { return data_.size(); }
  bool CheapToRescan() const override { return true; }

 private:
  std::string data_;
  std::size_t chunk_;
  std::size_t pos_ = 0;
};

// Bytes read chunk at a time, or (chunk 0) held in memory and split where they lie; data must
// outlive the source.
std::unique_ptr<ByteSource> ChunkedOrHeld(const std::string& data, std::size_t chunk) {
  if (chunk == 0) return OpenMemorySource(data);
  return std::make_unique<StringSource>(data, chunk);
}

// Every line from first on, each released once read, as the scanner reads them.
std::vector<std::string> LinesFrom(LineSource& source, std::int64_t first) {
  std::vector<std::string> lines;
  for (std::int64_t i = first;; ++i) {
    auto line = source.Line(i);
    if (!line) break;
    lines.emplace_back(*line);
    source.Release(i + 1);
  }
  return lines;
}

std::vector<std::string> AllLines(const std::string& data, std::size_t chunk) {
  LineSource source(ChunkedOrHeld(data, chunk));
  return LinesFrom(source, 0);
}

struct SplitCase {
  std::string data;
  std::vector<std::string> lines;
};

TEST(LineSourceTest, SplitsAtEveryKindOfLineEndWhateverTheChunking) {
  const std::vector<SplitCase> cases = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\r\rb", {"a", "", "b"}},
      {"\n\n", {"", ""}},
      {"x\r", {"x"}},
      {"\xEF\xBB\xBFtab\there\r\n", {"\xEF\xBB\xBFtab\there"}},
  };
  for (const SplitCase& c : cases) {
    for (std::size_t chunk : {0U, 1U, 2U, 3U, 1000U}) {
      EXPECT_EQ(AllLines(c.data, chunk), c.lines) << "chunk " << chunk;
      EXPECT_EQ(CountLines(*ChunkedOrHeld(c.data, chunk)),
                static_cast<std::int64_t>(c.lines.size()));
    }
  }
}

// Line ends found 64 bytes at a time: every kind of line end at every offset of a block, a
// CR LF across two blocks and across two reads, lines shorter and longer than a block.
TEST(LineSourceTest, SplitsLongMixedInputAsAPlainSplitterDoes) {
  std::string data;
  unsigned state = 7;
  while (data.size() < 20'000) {
    state = state * 1103515245U + 12345U;
    const unsigned pick = (state >> 16) % 10;
    if (pick == 0) {
      data += '\r';
    } else if (pick == 1) {
      data += '\n';
    } else if (pick == 2) {
      data += "\r\n";
    } else {
      data.append((state >> 8) % 90, 'x');
    }
  }
  std::vector<std::string> expected;
  for (std::size_t start = 0, at = 0; at <= data.size(); ++at) {
    if (at == data.size()) {
      if (start < at) expected.push_back(data.substr(start));
      break;
    }
    if (data[at] != '\r' && data[at] != '\n') continue;
    expected.push_back(data.substr(start, at - start));
    if (data[at] == '\r' && at + 1 < data.size() && data[at + 1] == '\n') ++at;
    start = at + 1;
  }
  for (std::size_t chunk : {0U, 1U, 63U, 64U, 65U, 1000U, 1U << 20}) {
    EXPECT_EQ(AllLines(data, chunk), expected) << "chunk " << chunk;
  }
  LineSource viewed(nullptr);
  viewed.View(data, std::make_unique<StringSource>("", 1), 0);
  EXPECT_EQ(LinesFrom(viewed, 0), expected);
}

// A reader that moves on with MoveTo, a line at a time while it looks ahead a few lines (as
// the translators do), meets the lines a plain split gives, whatever the window holds when it
// moves: a window of one line, lines split off ahead, a jump past the lines held, a long line.
TEST(LineSourceTest, MovingOnALineAtATimeGivesEveryLine) {
  std::string data;
  for (int i = 0; i < 400; ++i) {
    data += "<l" + std::to_string(i) + ">" + std::string(static_cast<std::size_t>(i % 37), 'v');
    data += i % 3 == 0 ? "\r\n" : "\n";
  }
  data += std::string(100, 'w') + "\nlast";
  const std::vector<std::string> expected = AllLines(data, 1 << 20);
  for (std::size_t chunk : {0U, 1U, 64U, 1000U}) {
    for (int lookAhead : {0, 1, 5, 70}) {
      LineSource source(ChunkedOrHeld(data, chunk));
      // A line that comes in pieces is read to its end before any line after it is asked for.
      if (lookAhead == 0) source.SetLineLimit(64);
      std::vector<std::string> lines{std::string(*source.Line(0))};
      for (std::int64_t index = 1;; ++index) {
        // Looking past the window's room splits off no more than it holds.
        if (lookAhead > 0 && lookAhead < 64) source.Line(index + lookAhead);
        const std::optional<std::string_view> line = source.MoveTo(index);
        if (!line) break;
        std::string whole(*line);
        while (source.LineContinues(index)) whole.append(source.NextPiece(0));
        lines.push_back(whole);
      }
      EXPECT_EQ(lines, expected) << "chunk " << chunk << ", look-ahead " << lookAhead;
    }
  }
}

TEST(LineSourceTest, KeepsALineLongerThanTheBufferWhole) {
  const std::string huge(5'000'000, 'x');
  const auto lines = AllLines("a\n" + huge + "\nb", 65536);
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(lines[1], huge);
  EXPECT_EQ(lines[2], "b");
}

TEST(LineSourceTest, CountsTheRestAfterTheLinesRead) {
  const std::string data = "1\r\n2\r\n3\r\n4\r\n5";
  for (std::size_t chunk : {0U, 3U}) {
    LineSource source(ChunkedOrHeld(data, chunk));
    ASSERT_TRUE(source.Line(1));
    EXPECT_EQ(source.CountAllLines(), 5) << "chunk " << chunk;
  }
}

// Long enough for the sixteen-byte counting and its 255-block sums, with every kind of line
// end falling at every offset of a block.
TEST(LineSourceTest, CountsLongMixedInputAsItSplitsIt) {
  std::string data;
  unsigned state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1103515245U + 12345U;
    const unsigned pick = (state >> 16) % 8;
    data.push_back(pick == 0 ? '\r' : pick == 1 ? '\n' : 'x');
  }
  const auto expected = static_cast<std::int64_t>(AllLines(data, 1 << 20).size());
  for (std::size_t chunk : {1U, 15U, 16U, 4081U, 1U << 20}) {
    StringSource counting(data, chunk);
    EXPECT_EQ(CountLines(counting), expected) << "chunk " << chunk;
  }
}

TEST(LineSourceTest, ViewedBytesRunOnIntoTheRestWithTheirLineNumbers) {
  const std::string viewed = "a\nbb\r\ncc";
  LineSource source(nullptr);
  source.View(viewed, std::make_unique<StringSource>("c\r\nd", 1), 40);
  EXPECT_EQ(LinesFrom(source, 40), (std::vector<std::string>{"a", "bb", "ccc", "d"}));
}

std::string Repeated(std::string_view text, std::size_t times) {
  std::string repeated;
  for (std::size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// A part's scan stops at the line that begins at the next part's first byte: that line's index
// is known as soon as the line before it was split off, whatever the line ends and however
// the bytes run on into the rest.
TEST(LineSourceTest, TheLineAtTheStopOffsetIsNotedOnceTheLineBeforeItWasSplit) {
  struct Case {
    std::string viewed;
    std::string rest;
    std::size_t stopOffset;
    std::int64_t stopIndex;  // relative to the first line, 10
  };
  const Case cases[] = {
      {"a\nbb\nc\n", "", 2, 1},    // LF
      {"a\r\nbb\r\nc", "", 7, 2},  // CR LF
      {"a\rbb\rc\r", "", 2, 1},    // CR only
      {"a\n" + std::string(300, 'x') + "\nz", "", 303, 2},
      {"a\nbb", "b\nc\nd", 2, 1},  // the stop within the view, the rest read on
      {"a\nbb\nc", "\nd", 5, 2},   // the stop line runs on into the rest
      // Short lines split off 64 bytes at a time: the stop within a block, among lines split
      // off together.
      {Repeated("ab\n", 60), "", 150, 50},
      {Repeated("ab\r\n", 60), "", 200, 50},
  };
  for (const Case& c : cases) {
    LineSource source(nullptr);
    source.View(c.viewed, std::make_unique<StringSource>(c.rest, 1), 10, c.stopOffset);
    for (std::int64_t index = 10; index < 10 + c.stopIndex; ++index) {
      EXPECT_FALSE(source.AtStop(index)) << c.viewed << " line " << index;
      ASSERT_TRUE(source.Line(index).has_value());
    }
    EXPECT_EQ(source.StopIndex(), 10 + c.stopIndex) << c.viewed;
    EXPECT_TRUE(source.AtStop(10 + c.stopIndex)) << c.viewed;
    EXPECT_TRUE(source.AtStop(11 + c.stopIndex)) << c.viewed;
    // The lines themselves are unchanged by the stop.
    const std::vector<std::string> all = AllLines(c.viewed + c.rest, 1 << 20);
    EXPECT_EQ(LinesFrom(source, 10 + c.stopIndex),
              std::vector<std::string>(all.begin() + c.stopIndex, all.end()))
        << c.viewed;
  }
  // Without a stop offset no line is a stop.
  LineSource source(nullptr);
  source.View("a\nb\n", std::make_unique<StringSource>("", 1), 0);
  EXPECT_EQ(LinesFrom(source, 0), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(source.AtStop(1000));
}

// Every line from first on, as LinesFrom gives them, a line that comes in pieces put together
// from them, with keep bytes of each piece handed back to the next.
std::vector<std::string> LinesThroughPieces(LineSource& source, std::size_t keep) {
  std::vector<std::string> lines;
  for (std::int64_t i = 0;; ++i) {
    auto line = source.Line(i);
    if (!line) break;
    std::string whole(*line);
    std::size_t last = line->size();
    while (source.LineContinues(i)) {
      const std::size_t kept = std::min(keep, last);
      const std::string_view piece = source.NextPiece(kept);
      EXPECT_EQ(piece.substr(0, kept), std::string_view(whole).substr(whole.size() - kept));
      whole.append(piece.substr(kept));
      last = piece.size();
      EXPECT_EQ(*source.Line(i), piece);  // the line is now its last piece
    }
    lines.push_back(whole);
    source.Release(i + 1);
  }
  return lines;
}

TEST(LineSourceTest, ALineLongerThanTheLimitComesInPiecesThatMakeItWhole) {
  const std::string longLine(100, 'x');
  const std::vector<std::string> inputs = {
      "ab\n" + longLine + "\r\ncd\n",
      "ab\r\n" + longLine + "\rcd",
      longLine + "\r\n",
      "a\n" + longLine,  // ends the file without a line end
      "a\n" + longLine + "\n" + longLine + "y\r\n\r\nz",
  };
  for (const std::string& data : inputs) {
    const std::vector<std::string> expected = AllLines(data, 1 << 20);
    for (std::size_t chunk : {0U, 1U, 7U, 64U, 1U << 20}) {
      for (std::size_t keep : {0U, 3U, 8U}) {
        LineSource source(ChunkedOrHeld(data, chunk));
        source.SetLineLimit(8);
        ASSERT_EQ(*source.Line(0), expected[0].substr(0, 8));
        EXPECT_EQ(LinesThroughPieces(source, keep), expected)
            << "chunk " << chunk << " keep " << keep << " of " << data;
      }
    }
    // Viewed whole, or viewed in part and running on into the rest.
    for (std::size_t viewed : {data.size(), std::size_t{40}}) {
      LineSource source(nullptr);
      source.SetLineLimit(8);
      source.View(std::string_view(data).substr(0, viewed),
                  std::make_unique<StringSource>(data.substr(viewed), 5), 0);
      EXPECT_EQ(LinesThroughPieces(source, 2), expected) << "viewed " << viewed << " of " << data;
    }
  }
}

TEST(LineSourceTest, ALongLinePassedOverIsRefusedWithItsNumber) {
  struct Case {
    std::string data;
    std::int64_t longLine;  // its index
    std::size_t limit;
    std::string cause;
  };
  const std::string x20(20, 'x');
  const Case cases[] = {
      {"a\n" + x20 + "\nb\n", 1, 8, "Line 2: a line of more than 8 bytes"},
      // The first line, split off with the lines after it at hand.
      {x20 + "\nb\nc\n", 0, 8, "Line 1: a line of more than 8 bytes"},
      {"a\n" + std::string((9 << 20) + 1, 'x') + "\nb\n", 1, LineSource::kDefaultLineLimit,
       "Line 2: a line of more than 8 MB"},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {0U, 3U, 4096U, 1U << 24}) {
      SCOPED_TRACE(c.cause + " read " + std::to_string(chunk) + " bytes at a time");
      LineSource source(ChunkedOrHeld(c.data, chunk));
      source.SetLineLimit(c.limit);
      for (std::int64_t index = 0; index < c.longLine; ++index) ASSERT_TRUE(source.Line(index));
      ASSERT_EQ(source.Line(c.longLine)->size(), c.limit);
      ASSERT_TRUE(source.LineContinues(c.longLine));
      try {
        source.Release(c.longLine + 1);
        ADD_FAILURE() << "the long line was passed over";
      } catch (const ConversionError& error) {
        EXPECT_EQ("Line " + std::to_string(error.LineNumber()) + ": " + error.what(), c.cause);
      }
      // Lines are still counted as they are split, the long one once.
      EXPECT_EQ(source.CountAllLines(), 3);
    }
  }
  // A piece of a line can keep no more than the limit of the piece before.
  LineSource source(std::make_unique<StringSource>(std::string(40, 'x'), 4));
  source.SetLineLimit(8);
  ASSERT_TRUE(source.Line(0));
  EXPECT_THROW(source.NextPiece(9), ConversionError);
  // Skipping to a later line passes over a long line without refusing it.
  LineSource skipping(std::make_unique<StringSource>("a\n" + std::string(30, 'x') + "\nb", 3));
  skipping.SetLineLimit(8);
  skipping.SkipTo(2);
  EXPECT_EQ(*skipping.Line(2), "b");
}

}  // namespace
}  // namespace quarvel
