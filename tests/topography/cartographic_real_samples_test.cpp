// Every text and symbol of the real Topography samples becomes exactly one object and one row.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/test_host.h"

namespace quarvel::test {
namespace {

// Lines of text that, left-trimmed, begin with prefix (or equal it, when whole is set).
int CountLines(const std::string& text, const std::string& prefix, bool whole = false) {
  // With an empty prefix and whole unset, starts_with holds for each line, so the function then
  // counts all lines; the .mid checks use this to count rows.
  std::istringstream in(text);
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    // getline splits at LF only, so the CR of a CR LF end is still there and would spoil the
    // whole-line comparison.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t start = line.find_first_not_of(" \t");
    // Only leading blanks go. Trailing ones stay, which is why "Text " with its blank can be
    // matched as a whole line.
    const std::string trimmed = start == std::string::npos ? "" : line.substr(start);
    if (whole ? trimmed == prefix : trimmed.starts_with(prefix)) ++count;
  }
  return count;
}

TEST(CartographicRealSamples, EveryTextAndSymbolBecomesOneObjectAndOneRow) {
  const char* samples[] = {
      "gml/real/stetl/osmm-topo-small.gml",
      "gml/real/gdal-autotest/bom.gml",
      "gml/real/lodgeant-osmm-viewer/ValidFeatureCollection.xml",
  };
  for (const char* sample : samples) {
    const auto input = SampleData(sample);
    ASSERT_TRUE(std::filesystem::exists(input)) << "missing sample " << input;
    const std::string gml = ReadFile(input);
    // Finds opening tags only where they begin a line and are followed by a blank, so a closing
    // tag is not counted.
    const int texts = CountLines(gml, "<osgb:CartographicText ");
    const int symbols = CountLines(gml, "<osgb:CartographicSymbol ");
    // Without this a sample holding neither kind would pass with 0 equal to 0 throughout.
    ASSERT_GT(texts + symbols, 0) << sample;

    TempDir out;
    RecordingHost host;
    // Handed to Convert so that its counters can still be read after the run.
    Conversion conversion(host);
    const RunOutcome outcome =
        Convert(host, {input}, out.path(), Product::Topo, false, &conversion);
    ASSERT_TRUE(outcome.completed) << sample << ": " << outcome.failureCause;
    const std::string base = input.stem().string();
    const std::string ctMif = ReadFile(out / (base + "_ct.mif"));
    const std::string csMif = ReadFile(out / (base + "_cs.mif"));
    // The whole-line match keeps other lines that merely start with "Text " out of the count.
    EXPECT_EQ(CountLines(ctMif, "Text ", true), texts) << sample;
    // Each text must carry an Angle line, so this count equals the number of texts as well.
    EXPECT_EQ(CountLines(ctMif, "Angle "), texts) << sample;
    EXPECT_EQ(CountLines(ReadFile(out / (base + "_ct.mid")), ""), texts) << sample;
    EXPECT_EQ(CountLines(csMif, "Point "), symbols) << sample;
    EXPECT_EQ(CountLines(ReadFile(out / (base + "_cs.mid")), ""), symbols) << sample;
    EXPECT_EQ(conversion.Stats().textObjects, texts) << sample;
    EXPECT_EQ(conversion.Stats().symbolObjects, symbols) << sample;
  }
}

}  // namespace
}  // namespace quarvel::test
