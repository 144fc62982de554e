// A file scanned on several cores must give exactly what the serial scan gives: the same
// bytes in every output file, the same statistics, messages and failure, wherever the file
// happens to be cut into parts. Tiny parts put a cut before nearly every feature.
#include "parallel/part_scanner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/product_detection.h"
#include "input/byte_source.h"
#include "support/gzip_data.h"
#include "support/test_host.h"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

struct ScanResult {
  RunOutcome outcome;
  RunCounters stats;
  std::vector<std::string> messages;
};

ScanResult ConvertWith(const fs::path& input, const fs::path& outputDir, Product product,
                       unsigned workers, std::size_t partBytes, bool lineProgress = true,
                       std::size_t lineLimit = LineSource::kDefaultLineLimit) {
  RecordingHost host;
  Conversion conversion(host);
  conversion.Settings.files = {input.string()};
  conversion.Settings.outputDirectory = outputDir.string();
  conversion.Settings.product = product;
  conversion.Settings.departedMembers = true;
  const std::unique_ptr<PartScanner> parts = PartScannerFor(workers, partBytes);
  conversion.Settings.scanStrategy = parts.get();
  conversion.Settings.lineProgress = lineProgress;
  conversion.Settings.lineLimit = lineLimit;
  ScanResult result;
  result.outcome = conversion.ConvertFiles();
  result.stats = conversion.Stats();
  for (const RecordedMessage& message : host.messages) result.messages.push_back(message.text);
  return result;
}

void ExpectSameResult(const ScanResult& other, const fs::path& otherDir, const ScanResult& serial,
                      const fs::path& serialDir) {
  EXPECT_EQ(other.outcome.completed, serial.outcome.completed);
  EXPECT_EQ(other.outcome.resultText, serial.outcome.resultText);
  EXPECT_EQ(other.outcome.failureCause, serial.outcome.failureCause);
  EXPECT_EQ(other.messages, serial.messages);
  EXPECT_EQ(other.stats.linesRead, serial.stats.linesRead);
  EXPECT_EQ(other.stats.polygonObjects, serial.stats.polygonObjects);
  EXPECT_EQ(other.stats.lineObjects, serial.stats.lineObjects);
  EXPECT_EQ(other.stats.pointObjects, serial.stats.pointObjects);
  EXPECT_EQ(other.stats.textObjects, serial.stats.textObjects);
  EXPECT_EQ(other.stats.symbolObjects, serial.stats.symbolObjects);
  EXPECT_EQ(other.stats.departedMembers, serial.stats.departedMembers);
  EXPECT_EQ(other.stats.coordinatePairs, serial.stats.coordinatePairs);
  ExpectSameFiles(serialDir, otherDir, serial.outcome.completed);
}

// Converts input serially (its lines counted first, for progress by lines) and then serially
// without counting first and in parts of each size, and expects the same of each.
void ExpectSameAsSerial(const fs::path& input, Product product,
                        const std::vector<std::size_t>& partSizes,
                        std::size_t lineLimit = LineSource::kDefaultLineLimit) {
  TempDir serialDir;
  const ScanResult serial = ConvertWith(input, serialDir.path(), product, 1, 0, true, lineLimit);
  {
    SCOPED_TRACE(input.filename().string() + " without its lines counted first");
    TempDir uncountedDir;
    const ScanResult uncounted =
        ConvertWith(input, uncountedDir.path(), product, 1, 0, false, lineLimit);
    ExpectSameResult(uncounted, uncountedDir.path(), serial, serialDir.path());
  }
  for (std::size_t partBytes : partSizes) {
    SCOPED_TRACE(input.filename().string() + " in parts of " + std::to_string(partBytes));
    TempDir partsDir;
    const ScanResult parts =
        ConvertWith(input, partsDir.path(), product, 3, partBytes, true, lineLimit);
    ExpectSameResult(parts, partsDir.path(), serial, serialDir.path());
  }
}

std::vector<fs::path> FilesUnder(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".gml" || extension == ".xml")) {
      files.push_back(entry.path());
    }
  }
  return files;
}

TEST(ParallelScanTest, EveryFixtureAndSampleGivesTheSerialResultWhereverItIsCut) {
  std::vector<fs::path> inputs = FilesUnder(Fixture(""));
  const std::vector<fs::path> samples = FilesUnder(SampleData("gml"));
  inputs.insert(inputs.end(), samples.begin(), samples.end());
  ASSERT_GT(inputs.size(), 20U);
  for (const fs::path& input : inputs) {
    const Product product = DetectProduct(input.string()).value_or(Product::Topo);
    ExpectSameAsSerial(input, product, {1, 97, 4096, 1 << 20});
  }
}

const std::string kHead =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<osgb:FeatureCollection fid='GDS-1'>\n";
const std::string kEnd = "</osgb:FeatureCollection>\n";

std::string Area(int number, const std::string& body) {
  return "<osgb:topographicMember>\n<osgb:TopographicArea fid='osgb" +
         std::to_string(1000000000000000 + number) +
         "'>\n<osgb:featureCode>10021</osgb:featureCode>\n" + body +
         "</osgb:TopographicArea>\n</osgb:topographicMember>\n";
}

std::string Ring(const std::string& coordinates) {
  return "<gml:outerBoundaryIs>\n<gml:LinearRing>\n<gml:coordinates>" + coordinates +
         "</gml:coordinates>\n</gml:LinearRing>\n</gml:outerBoundaryIs>\n";
}

std::string Areas(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += Area(i, Ring("1,2 3,4 5,6 1,2"));
  return text;
}

std::string LongRing(int vertices) {
  std::string coordinates;
  for (int i = 0; i < vertices; ++i) coordinates += std::to_string(i) + ".5,7 ";
  return coordinates;
}

struct EdgeCase {
  const char* name;
  std::string text;
};

// Files whose features do not end where the next begins, that fail part-way, or whose line
// ends or end line are unusual: the cuts must never show.
std::vector<EdgeCase> EdgeCases() {
  const std::string unclosed =
      "<osgb:topographicMember>\n<osgb:TopographicArea fid='osgb1000000000000777'>\n" +
      Ring("9,9 8,8 7,7 9,9");
  return {
      {"well_formed", kHead + Areas(40) + kEnd},
      {"member_left_open", kHead + Areas(10) + unclosed + Areas(10) + unclosed + kEnd},
      {"boundary_just_before_the_end",
       kHead + Areas(5) +
           "<osgb:topographicMember>\n<osgb:TopographicArea fid='osgb1000000000000888'>\n"
           "<gml:outerBoundaryIs>\n</osgb:TopographicArea>\n</osgb:topographicMember>\n" +
           Areas(5) + kEnd},
      {"bad_number_part_way", kHead + Areas(20) +
                                  Area(99, "<osgb:version>12a</osgb:version>\n" + Ring("1,1 2,2")) +
                                  Areas(20) + kEnd},
      {"ends_inside_a_feature", kHead + Areas(20) + unclosed},
      {"no_end_line", kHead + Areas(20)},
      {"end_line_part_way", kHead + Areas(10) + kEnd + Areas(10) + kEnd},
      {"end_line_at_the_end_of_a_line", kHead + Areas(10) + "</gml:boundedBy>" + kEnd},
      {"spilled_rings", kHead + Areas(3) + Area(5, Ring(LongRing(2500))) + Areas(3) +
                            Area(6, Ring(LongRing(1001))) + kEnd},
      {"departed_members",
       kHead + Areas(5) +
           "<osgb:departedMember><osgb:DepartedFeature fid='osgb1000000000000555'>\n" + Areas(5) +
           kEnd},
      {"empty", ""},
      {"crlf_line_ends",
       [] {
         std::string text;
         for (char c : kHead + Areas(20) + kEnd) {
           if (c == '\n') text.push_back('\r');
           text.push_back(c);
         }
         return text;
       }()},
      {"cr_line_ends",
       [] {
         std::string text = kHead + Areas(20) + kEnd;
         for (char& c : text) {
           if (c == '\n') c = '\r';
         }
         return text;
       }()},
  };
}

TEST(ParallelScanTest, UnusualFilesGiveTheSerialResultWhereverTheyAreCut) {
  TempDir inputs;
  for (const EdgeCase& edge : EdgeCases()) {
    const fs::path input = inputs / (std::string(edge.name) + ".gml");
    WriteFile(input, edge.text);
    ExpectSameAsSerial(input, Product::Topo, {1, 50, 333, 1 << 20});
    // As another product, no line begins a feature: every cut is right.
    ExpectSameAsSerial(input, Product::Address, {50, 1 << 20});
  }
}

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

std::string PolylineFeature(int number, const std::string& coordinatesLine) {
  return "<osgb:topographicMember>\n<osgb:TopographicLine fid='osgb" +
         std::to_string(2000000000000000 + number) +
         "'>\n<osgb:featureCode>10019</osgb:featureCode>\n<osgb:polyline>\n"
         "<gml:LineString srsName='osgb:BNG'>\n" +
         coordinatesLine + "\n</gml:LineString>\n</osgb:polyline>\n</osgb:TopographicLine>\n" +
         "</osgb:topographicMember>\n";
}

// Lines longer than the line limit: a coordinate list that can spill is read in pieces and
// gives what it gave read whole; any other such line is refused with its number. Tiny limits
// put piece ends inside tuples, pairs and line ends of every kind.
TEST(ParallelScanTest, LinesLongerThanTheLimitAreReadInPiecesOrRefused) {
  const std::string longList = "<gml:coordinates>" + LongRing(1500) + "</gml:coordinates>";
  const std::string spacedList =
      "<gml:coordinates>" + LongRing(700) + " 1 , 2 3,\t4 5 ,6 7,  8</gml:coordinates>";
  const std::vector<EdgeCase> converted = {
      {"long_ring", kHead + Areas(3) + Area(5, Ring(LongRing(2500))) + Areas(3) + kEnd},
      {"ring_on_its_boundary_line",
       kHead + Areas(2) +
           Area(7, "<gml:outerBoundaryIs><gml:LinearRing>" + longList +
                       "</gml:LinearRing></gml:outerBoundaryIs>" + std::string(900, ' ') +
                       "<gml:innerBoundaryIs>\n") +
           Areas(2) + kEnd},
      {"long_polylines", kHead + PolylineFeature(1, longList) + Areas(2) +
                             PolylineFeature(2, spacedList) + PolylineFeature(3, longList) + kEnd},
      {"list_running_on_over_lines",
       kHead +
           PolylineFeature(4, "<gml:coordinates>" + LongRing(600) + "\n" + LongRing(500) +
                                  "\n1,2</gml:coordinates>") +
           kEnd},
      {"long_list_ends_the_file", kHead + PolylineFeature(5, longList).substr(0, 200) + "\n" +
                                      longList.substr(0, longList.size() - 20)},
  };
  const std::vector<std::pair<EdgeCase, int>> refused = {
      {{"long_text", kHead + Areas(2) +
                         Area(8, "<osgb:descriptiveTerm>" + std::string(5000, 'w') +
                                     "</osgb:descriptiveTerm>\n") +
                         kEnd},
       26},
      {{"long_hole", kHead +
                         Area(9, Ring("1,2 3,4 1,2") + "<gml:innerBoundaryIs>\n<gml:LinearRing>\n" +
                                     longList + "\n</gml:LinearRing>\n</gml:innerBoundaryIs>\n") +
                         kEnd},
       13},
      // Between features: a part may end just after the line, with its scan stopping there
      // (a part ends before the last line that ends in it, and the line after the next,
      // longer than a part, makes that line the one after the long line).
      {{"long_line_between_features",
        kHead + Areas(2) + Repeated("<a/>\n", 4000) + std::string(400, 'j') + "\n<x/>\n" +
            std::string(200, 'k') + "\n" + Repeated("<b/>\n", 4000) + Areas(2) + kEnd},
       4023},
  };
  constexpr std::size_t kLimit = 300;
  TempDir inputs;
  for (const std::string_view lineEnd : {"\n", "\r\n"}) {
    for (const EdgeCase& edge : converted) {
      std::string text;
      for (char c : edge.text) {
        if (c == '\n')
          text += lineEnd;
        else
          text.push_back(c);
      }
      const fs::path input = inputs / (std::string(edge.name) + ".gml");
      WriteFile(input, text);
      SCOPED_TRACE(input.filename().string() + " with line ends of " +
                   std::to_string(lineEnd.size()));
      TempDir wholeDir;
      TempDir piecesDir;
      const ScanResult whole = ConvertWith(input, wholeDir.path(), Product::Topo, 1, 0);
      const ScanResult pieces =
          ConvertWith(input, piecesDir.path(), Product::Topo, 1, 0, true, kLimit);
      EXPECT_GT(whole.stats.coordinatePairs, 1000);
      ExpectSameResult(pieces, piecesDir.path(), whole, wholeDir.path());
      ExpectSameAsSerial(input, Product::Topo, {50, 4096, 1 << 20}, kLimit);
    }
  }
  for (const auto& [edge, line] : refused) {
    const fs::path input = inputs / (std::string(edge.name) + ".gml");
    WriteFile(input, edge.text);
    SCOPED_TRACE(input.filename().string());
    TempDir dir;
    const ScanResult result = ConvertWith(input, dir.path(), Product::Topo, 1, 0, true, kLimit);
    EXPECT_FALSE(result.outcome.completed);
    EXPECT_EQ(result.outcome.failureCause,
              "Line " + std::to_string(line) + ": a line of more than 300 bytes");
    ExpectSameAsSerial(input, Product::Topo, {50, 4096, 1 << 20}, kLimit);
    // As another product no line begins a feature, and parts are cut at any line.
    ExpectSameAsSerial(input, Product::Address, {50, 333}, kLimit);
  }
}

TEST(ParallelScanTest, CompressedInputCountsItsLinesAsTheSerialScanDoes) {
  TempDir inputs;
  for (const EdgeCase& edge : EdgeCases()) {
    const fs::path input = inputs / (std::string(edge.name) + ".gml.gz");
    WriteFile(input, GzipMembers(SplitInto(edge.text, 3)));
    ExpectSameAsSerial(input, Product::Topo, {1, 333});
  }
}

// A damaged delivery fails part-way: the features before the damage, the failing line and
// the lines counted must not depend on how the file was read.
TEST(ParallelScanTest, DamagedCompressedInputFailsWhereTheSerialScanFails) {
  TempDir inputs;
  const std::string whole = GzipMembers({kHead + Areas(6000) + kEnd});
  std::string truncated = whole.substr(0, whole.size() * 3 / 5);
  std::string corrupt = whole;
  for (std::size_t at = corrupt.size() / 2; at < corrupt.size() / 2 + 64; ++at) corrupt[at] ^= 0x5A;
  for (const auto& [name, bytes] :
       {std::pair{"truncated.gml.gz", truncated}, std::pair{"corrupt.gml.gz", corrupt}}) {
    const fs::path input = inputs / name;
    WriteFile(input, bytes);
    ExpectSameAsSerial(input, Product::Topo, {333, 65536, 1 << 20});
  }
}

}  // namespace
}  // namespace quarvel::test

namespace quarvel::test {
namespace {

class BytesInMemory final : public InputOpener {
 public:
  explicit BytesInMemory(std::string bytes) : bytes_(std::move(bytes)) {}
  std::unique_ptr<ByteSource> Open(const std::string&) const override {
    return OpenMemorySource(bytes_);
  }

 private:
  std::string bytes_;
};

// One conversion kept for many runs (as the window and the fuzzer keep theirs), reading its
// input from memory and writing to memory, in parts of several sizes on threads kept from run
// to run: every run writes what a serial run from and to files writes.
TEST(ParallelScanTest, RunsInMemoryOnKeptThreadsWriteWhatFilesGet) {
  const fs::path input = SampleData("gml/real/stetl/osmm-topo-small.gml");
  TempDir serialDir;
  const ScanResult serial = ConvertWith(input, serialDir.path(), Product::Topo, 1, 0);
  ASSERT_TRUE(serial.outcome.completed);
  std::vector<std::string> expected;
  for (const std::string_view suffix : OutputSuffixes(Product::Topo)) {
    expected.push_back(ReadFile(serialDir / ("osmm-topo-small" + std::string(suffix))));
  }
  expected.push_back(ReadFile(serialDir / "osmm-topo-small_dm.txt"));

  RecordingHost host;
  Conversion conversion(host);
  const BytesInMemory bytes(ReadFile(input));
  std::vector<TextBlock> outputs;
  conversion.Settings.files = {"osmm-topo-small.gml"};
  conversion.Settings.product = Product::Topo;
  conversion.Settings.departedMembers = true;
  conversion.Settings.inputs = &bytes;
  conversion.Settings.memoryOutputs = &outputs;
  PartScanner parts(2);
  conversion.Settings.scanStrategy = &parts;
  for (const std::size_t partBytes : {std::size_t{7}, std::size_t{100}, std::size_t{1}}) {
    SCOPED_TRACE("parts of " + std::to_string(partBytes));
    parts.SetPartBytes(partBytes);
    conversion.ResetRunTotals();
    const RunOutcome outcome = conversion.ConvertFiles();
    conversion.TakeOutputs(outputs);
    ASSERT_TRUE(outcome.completed) << outcome.failureCause;
    ASSERT_EQ(outputs.size(), expected.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      EXPECT_EQ(outputs[i].View(), expected[i]) << "output " << i;
    }
    EXPECT_EQ(conversion.Stats(), serial.stats);
  }
}

}  // namespace
}  // namespace quarvel::test
