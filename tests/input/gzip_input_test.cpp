// Gzip input: a .gz file converts exactly as the plain file it holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/byte_source.h"
#include "input/conversion_error.h"
#include "support/gzip_data.h"
#include "support/test_host.h"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

// A small Topography file whose line count the scan cannot see all of: lines after the end
// line, lone CRs, and a last line without its line end.
const std::string kTrailingLines =
    "<?xml version='1.0'?>\r\n<osgb:FeatureCollection>\r\n</osgb:FeatureCollection>\r\r\n"
    "<!-- after the end -->\rlast";

// Calls Read until it returns 0, so a short read counts as progress and not as the end. The chunk
// must be above 0, since an empty buffer leaves Read no room and the text would come back empty.
// Errors thrown by the source pass through to the caller, which the broken-data test relies on.
std::string ReadWholeSource(ByteSource& source, std::size_t chunk) {
  std::string text;
  std::vector<char> buffer(chunk);
  for (;;) {
    const std::size_t got = source.Read(buffer.data(), buffer.size());
    if (got == 0) break;
    // Only the first got bytes are new; after a short read the rest of the buffer still holds
    // bytes of an earlier one.
    text.append(buffer.data(), got);
  }
  return text;
}

// The text is packed as several gzip members in one file and must come back joined without a seam,
// from each decoder this build offers.
TEST(GzipInputTest, EveryDecoderReadsEveryMemberOfAMultiMemberFile) {
  TempDir dir;
  const std::string text = ReadFile(SampleData("gml/real/stetl/osmm-topo-small.gml"));
  std::vector<std::string> parts = SplitInto(text, 5);
  parts.insert(parts.begin() + 2, "");  // an empty member inside, as after a flush
  parts.push_back("");                  // and at the end, as bgzip's end marker
  const std::string packed = GzipMembers(parts);
  WriteFile(dir / "tile.gml.gz", packed);

  for (const GzipDecoder decoder : AvailableGzipDecoders()) {
    SCOPED_TRACE(static_cast<int>(decoder));
    // A seven-byte buffer makes the source stop and resume inside members, while the 1 MiB one
    // lets a single call ask for far more than seven bytes, across member ends too.
    for (const std::size_t chunk : {std::size_t{7}, std::size_t{1} << 20}) {
      auto source = OpenGzipFileSource((dir / "tile.gml.gz").string(), decoder);
      EXPECT_FALSE(source->CheapToRescan());
      EXPECT_EQ(ReadWholeSource(*source, chunk), text);
      // Both figures count compressed bytes, not the text handed out. Having read everything
      // includes the empty last member, so a decoder that stopped before it would fall short here.
      EXPECT_EQ(source->FileBytesRead(), packed.size());
      EXPECT_EQ(source->FileBytesTotal(), packed.size());
    }
  }
}

// The bytes are the whole content of the file to write. The cause is only the beginning of the
// expected reason, so a decoder may add its own detail after it.
struct BrokenCase {
  std::string name;
  std::string bytes;
  std::string cause;
};

// Each case damages one good member in a different place, and the cause tells missing data from
// wrong data. Cutting three bytes leaves the check sum whole and the length field incomplete,
// which is still a truncation. Bytes after a complete member that don't start another one are an
// error, not padding to ignore.
std::vector<BrokenCase> BrokenFiles(const std::string& text) {
  const std::string packed = GzipMembers({text});
  std::string flipped = packed;
  // XOR with a nonzero value changes every byte it touches, so the eight in the middle surely
  // differ. A gzip member has at least 18 bytes, which keeps the loop inside the string.
  for (std::size_t i = packed.size() / 2; i < packed.size() / 2 + 8; ++i) flipped[i] ^= 0x55;
  std::string badCheck = packed;
  // The trailer is the last eight bytes, four of CRC and then four of length, so this is the first
  // CRC byte. The compressed data stays intact and only the final comparison can fail.
  badCheck[badCheck.size() - 8] ^= 0x01;  // the CRC of the trailer
  return {
      {"cut", packed.substr(0, packed.size() / 2), "the gzip data is truncated"},
      {"cut in the trailer", packed.substr(0, packed.size() - 3), "the gzip data is truncated"},
      {"empty", "", "the gzip data is truncated"},
      {"flipped", flipped, "the gzip data is corrupt"},
      {"wrong check sum", badCheck, "the gzip data is corrupt (incorrect data check)"},
      {"plain text", text, "the gzip data is corrupt (incorrect header check)"},
      {"garbage after", packed + "not gzip at all", "the gzip data is corrupt"},
  };
}

TEST(GzipInputTest, EveryDecoderReportsBrokenDataAlike) {
  const std::string text = ReadFile(SampleData("gml/real/stetl/osmm-topo-small.gml"));
  for (const BrokenCase& c : BrokenFiles(text)) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = (dir / "b.gml.gz").string();
    WriteFile(path, c.bytes);
    for (const GzipDecoder decoder : AvailableGzipDecoders()) {
      SCOPED_TRACE(static_cast<int>(decoder));
      auto source = OpenGzipFileSource(path, decoder);
      try {
        // Opening stands outside the try block, so the fault has to come from reading; an
        // exception on opening would fail the test.
        ReadWholeSource(*source, std::size_t{1} << 20);
        ADD_FAILURE() << "read without a fault";
      } catch (const ConversionError& error) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(std::string(error.what()).rfind("cannot read " + path + ": " + c.cause, 0), 0U)
            << error.what();
      }
    }
  }
}

struct Sample {
  std::string name;
  std::string text;
  Product product;
};

// Pairs each text with the product it is converted as. Runs that fail are useful too, as the
// comparison covers the failure cause.
std::vector<Sample> Samples() {
  std::vector<Sample> samples = {{"trailing", kTrailingLines, Product::Topo}};
  const std::vector<std::pair<std::string, Product>> files = {
      {"stetl/osmm-topo-small.gml", Product::Topo},
      {"lodgeant-osmm-viewer/TopographicAreaFeatures.xml", Product::Topo},
      {"lodgeant-osmm-viewer/ValidFeatureCollection.xml", Product::Topo},
      {"lodgeant-osmm-viewer/InvalidFeatureXML.xml", Product::Topo},
      {"gdal-autotest/bom.gml", Product::Topo},
      {"engaric-graphhopper/sampleitndata.xml", Product::ITN},
  };
  for (const auto& [file, product] : files) {
    samples.push_back({file, ReadFile(SampleData("gml/real/" + file)), product});
  }
  samples.push_back({"example",
                     ReadFile(fs::path(QUARVEL_FIXTURES).parent_path().parent_path() / "examples" /
                              "topography-sample.gml"),
                     Product::Topo});
  return samples;
}

TEST(GzipInputTest, ConvertsExactlyAsThePlainFile) {
  for (const Sample& sample : Samples()) {
    SCOPED_TRACE(sample.name);
    // Two runs over an empty text could agree without showing anything.
    ASSERT_FALSE(sample.text.empty());
    TempDir dir;
    fs::create_directories(dir / "in");
    WriteFile(dir / "in" / "tile.gml", sample.text);
    RecordingHost plainHost;
    Conversion plain(plainHost);
    fs::create_directories(dir / "plain");
    const RunOutcome expected =
        Convert(plainHost, {dir / "in" / "tile.gml"}, dir / "plain", sample.product, true, &plain);

    // The input is overwritten for each member count, but each has its own output directory, so no
    // files are left over from the round before.
    for (const std::size_t members : {1, 4}) {
      SCOPED_TRACE(members);
      const fs::path input = dir / "in" / "tile.gml.gz";
      WriteFile(input, GzipMembers(SplitInto(sample.text, members)));
      const fs::path out = dir / ("gz" + std::to_string(members));
      fs::create_directories(out);
      RecordingHost host;
      Conversion packed(host);
      const RunOutcome outcome = Convert(host, {input}, out, sample.product, true, &packed);

      EXPECT_EQ(outcome.completed, expected.completed);
      EXPECT_EQ(outcome.resultText, expected.resultText);
      EXPECT_EQ(outcome.failureCause, expected.failureCause);
      ExpectSameFiles(dir / "plain", out, expected.completed);
      // Comparing the number of entries also catches an output that exists on one side only.
      EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()),
                std::distance(fs::directory_iterator(dir / "plain"), fs::directory_iterator()));
      const RunCounters& a = plain.Stats();
      const RunCounters& b = packed.Stats();
      EXPECT_EQ(b.linesRead, a.linesRead);
      EXPECT_EQ(b.polygonObjects, a.polygonObjects);
      EXPECT_EQ(b.lineObjects, a.lineObjects);
      EXPECT_EQ(b.pointObjects, a.pointObjects);
      EXPECT_EQ(b.textObjects, a.textObjects);
      EXPECT_EQ(b.symbolObjects, a.symbolObjects);
      EXPECT_EQ(b.departedMembers, a.departedMembers);
      EXPECT_EQ(b.coordinatePairs, a.coordinatePairs);
      if (outcome.completed) {
        // Progress of a compressed file goes by the compressed bytes, the line count unknown.
        EXPECT_EQ(host.lastLineCount, 0);
        EXPECT_GT(host.lastFraction, 0.0);
        EXPECT_LE(host.lastFraction, 1.0);
      }
    }
  }
}

TEST(GzipInputTest, CountsEveryLineOfTheFileAfterTheScan) {
  TempDir dir;
  WriteFile(dir / "tile.gml.gz", GzipMembers({kTrailingLines}));
  RecordingHost host;
  Conversion conversion(host);
  ASSERT_TRUE(Convert(host, {dir / "tile.gml.gz"}, dir.path(), Product::Topo, false, &conversion)
                  .completed);
  EXPECT_EQ(conversion.Stats().linesRead, 6);
}

// A good plain file comes before the broken one. The reference run converts the good file alone,
// so its outputs must be the same whether or not a later input fails.
TEST(GzipInputTest, ABrokenFileEndsTheRunWithItsCauseAndKeepsEarlierOutputs) {
  const std::string text = ReadFile(SampleData("gml/real/stetl/osmm-topo-small.gml"));
  for (const BrokenCase& c : BrokenFiles(text)) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    fs::create_directories(dir / "ref");
    WriteFile(dir / "in" / "a.gml", text);
    WriteFile(dir / "in" / "b.gml.gz", c.bytes);
    RecordingHost refHost;
    ASSERT_TRUE(Convert(refHost, {dir / "in" / "a.gml"}, dir / "ref").completed);

    RecordingHost host;
    const RunOutcome outcome =
        Convert(host, {dir / "in" / "a.gml", dir / "in" / "b.gml.gz"}, dir / "out");
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(outcome.failedFile, (dir / "in" / "b.gml.gz").string());
    EXPECT_NE(outcome.failureCause.find("cannot read " + (dir / "in" / "b.gml.gz").string() + ": " +
                                        c.cause),
              std::string::npos)
        << outcome.failureCause;
    ExpectSameFiles(dir / "ref", dir / "out");
  }
}

// The length that triggers the question is that of the name without ".gz": 30 letters plus
// ".gml.gz" make 37 characters, yet only the 34 before ".gz" count and nothing is asked. One
// letter more gives 35 and a question. Without an answer the long name is kept.
TEST(GzipInputTest, NamesTheOutputAfterTheFileItHolds) {
  struct Case {
    std::string input;
    std::optional<std::string> answer;
    std::string firstOutput;
    bool warned;
  };
  const std::string long34(30, 'a');  // 34 characters with ".gml"
  const std::string long35(31, 'b');
  const std::vector<Case> cases = {
      {"tile.gml.gz", std::nullopt, "tile_ta.mif", false},
      {"TILE.GML.GZ", std::nullopt, "TILE_ta.mif", false},
      {long34 + ".gml.gz", std::nullopt, long34 + "_ta.mif", false},
      {long35 + ".gml.gz", std::nullopt, long35 + "_ta.mif", true},
      {long35 + ".gml.gz", "short", "short_ta.mif", true},
  };
  const std::string packed = GzipMembers({kTrailingLines});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    TempDir dir;
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    WriteFile(dir / "in" / c.input, packed);
    RecordingHost host;
    host.shortName = c.answer;
    ASSERT_TRUE(Convert(host, {dir / "in" / c.input}, dir / "out").completed);
    EXPECT_TRUE(fs::exists(dir / "out" / c.firstOutput));
    EXPECT_EQ(host.messages.size(), c.warned ? 1U : 0U);
    if (c.warned) {
      ASSERT_EQ(host.shortNameQuestions.size(), 1U);
      // Both cases that warn use this name, and the question must show it without ".gz".
      EXPECT_EQ(host.shortNameQuestions[0], long35 + ".gml");
    }
  }
}

}  // namespace
}  // namespace quarvel::test
