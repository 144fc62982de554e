// The real Topography samples: every feature of every type becomes exactly one object and one
// row, and GDAL's reader (ogrinfo) reads every layer pair back as written.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_host.h"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

struct FeatureType {
  std::string_view element;                // counted in the input as "<osgb:" element " " or ">"
  std::array<std::string_view, 2> layers;  // the layer suffixes its objects go to
  std::string_view keyword;                // the line that begins each of its MIF objects
  std::int64_t RunCounters::*counter;
};

const std::array kFeatureTypes = {
    FeatureType{"TopographicArea", {"_ta", "_tf"}, "Region ", &RunCounters::polygonObjects},
    FeatureType{"TopographicLine", {"_tl"}, "Pline ", &RunCounters::lineObjects},
    FeatureType{"BoundaryLine", {"_bl"}, "Pline ", &RunCounters::lineObjects},
    FeatureType{"TopographicPoint", {"_tp"}, "Point ", &RunCounters::pointObjects},
    FeatureType{"CartographicText", {"_ct"}, "Text ", &RunCounters::textObjects},
    FeatureType{"CartographicSymbol", {"_cs"}, "Point ", &RunCounters::symbolObjects},
};

std::int64_t CountOccurrences(std::string_view text, std::string_view what) {
  std::int64_t count = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + what.size())) {
    ++count;
  }
  return count;
}

// Features of one type in the input, found by their opening tags wherever they stand.
std::int64_t CountFeatures(std::string_view gml, std::string_view element) {
  const std::string tag = "<osgb:" + std::string(element);
  return CountOccurrences(gml, tag + " ") + CountOccurrences(gml, tag + ">");
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find("\r\n"); end != std::string::npos;
       end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

// The objects of a .mif file: lines after the header that begin with the object's keyword.
std::int64_t CountObjects(const fs::path& mif, std::string_view keyword) {
  const std::vector<std::string> lines = SplitLines(ReadFile(mif));
  std::int64_t count = 0;
  bool inData = false;
  for (const std::string& line : lines) {
    if (inData && line.starts_with(keyword)) ++count;
    if (line == "DATA") inData = true;
  }
  return count;
}

std::int64_t CountRows(const fs::path& mid) {
  return static_cast<std::int64_t>(SplitLines(ReadFile(mid)).size());
}

struct Sample {
  fs::path path;
  std::string text;
  bool complete;  // holds the collection's end tag
};

// Every file under the real samples that holds Topography members.
std::vector<Sample> TopographySamples() {
  std::vector<Sample> samples;
  const fs::path root = SampleData("gml/real");
  if (!fs::exists(root)) return samples;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string text = ReadFile(entry.path());
    if (text.find("<osgb:topographicMember>") == std::string::npos &&
        text.find("<osgb:cartographicMember>") == std::string::npos &&
        text.find("<osgb:boundaryMember>") == std::string::npos) {
      continue;
    }
    const bool complete = text.find("</osgb:FeatureCollection>") != std::string::npos;
    samples.push_back({entry.path(), std::move(text), complete});
  }
  return samples;
}

fs::path LayerFile(const fs::path& dir, const fs::path& input, std::string_view suffix,
                   std::string_view extension) {
  return dir / (input.stem().string() + std::string(suffix) + std::string(extension));
}

TEST(RealSamples, EveryFeatureBecomesOneObjectAndOneRow) {
  const std::vector<Sample> samples = TopographySamples();
  ASSERT_FALSE(samples.empty()) << "no Topography sample under " << SampleData("gml/real");
  std::map<std::string_view, std::int64_t> seen;
  for (const Sample& sample : samples) {
    SCOPED_TRACE(sample.path.string());
    TempDir out;
    RecordingHost host;
    Conversion conversion(host);
    const RunOutcome outcome =
        Convert(host, {sample.path}, out.path(), Product::Topo, false, &conversion);
    if (!sample.complete) {
      // A cut-off file ends the run with the failure message, whatever it got through.
      EXPECT_FALSE(outcome.completed);
      ASSERT_FALSE(host.messages.empty());
      EXPECT_EQ(host.messages.back().kind, MessageKind::Error);
      continue;
    }
    ASSERT_TRUE(outcome.completed) << outcome.failureCause;
    RunCounters expected;
    for (const FeatureType& type : kFeatureTypes) {
      const std::int64_t features = CountFeatures(sample.text, type.element);
      std::int64_t objects = 0;
      std::int64_t rows = 0;
      for (std::string_view layer : type.layers) {
        if (layer.empty()) continue;
        objects += CountObjects(LayerFile(out.path(), sample.path, layer, ".mif"), type.keyword);
        rows += CountRows(LayerFile(out.path(), sample.path, layer, ".mid"));
      }
      // Lines and boundaries share their keyword and counter, each in its own layer.
      EXPECT_EQ(objects, features) << type.element;
      EXPECT_EQ(rows, features) << type.element;
      expected.*type.counter += features;
      seen[type.element] += features;
    }
    for (const FeatureType& type : kFeatureTypes) {
      EXPECT_EQ(conversion.Stats().*type.counter, expected.*type.counter) << type.element;
    }
  }
  for (const FeatureType& type : kFeatureTypes) {
    EXPECT_GT(seen[type.element], 0) << "no sample holds a " << type.element;
  }
}

// ---- GDAL's reader

bool OgrinfoPresent() { return std::system("command -v ogrinfo >/dev/null 2>&1") == 0; }

struct OgrField {
  std::string type;  // as ogrinfo names it: String, Integer, Real, Date
  std::string value;
};
using OgrFeature = std::map<std::string, OgrField>;

struct OgrLayer {
  std::int64_t featureCount = -1;
  std::vector<OgrFeature> features;
};

struct OgrReading {
  std::string output;                      // what ogrinfo printed
  std::string errors;                      // what it reported on its error stream
  std::map<std::string, OgrLayer> layers;  // by layer name
};

// Runs "ogrinfo -al -ro" on a folder, which opens every layer pair in it. The error stream goes
// to its own file, so that its lines cannot break into the printed features.
OgrReading ReadWithOgrinfo(const fs::path& folder, const fs::path& errorFile) {
  OgrReading reading;
  const std::string command =
      "ogrinfo -al -ro '" + folder.string() + "' 2>'" + errorFile.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return reading;
  }
  std::array<char, 4096> chunk{};
  while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) {
    reading.output.append(chunk.data(), n);
  }
  EXPECT_EQ(pclose(pipe), 0) << command;
  reading.errors = ReadFile(errorFile);

  OgrLayer* layer = nullptr;
  std::size_t start = 0;
  while (start < reading.output.size()) {
    std::size_t end = reading.output.find('\n', start);
    if (end == std::string::npos) end = reading.output.size();
    const std::string_view line(reading.output.data() + start, end - start);
    start = end + 1;
    if (line.starts_with("Layer name: ")) {
      layer = &reading.layers[std::string(line.substr(12))];
    } else if (layer != nullptr && line.starts_with("Feature Count: ")) {
      layer->featureCount = std::stoll(std::string(line.substr(15)));
    } else if (line.starts_with("OGRFeature(")) {
      const std::size_t close = line.find("):");
      layer = &reading.layers[std::string(line.substr(11, close - 11))];
      layer->features.emplace_back();
    } else if (layer != nullptr && !layer->features.empty() && line.starts_with("  ")) {
      // "  Name (Type) = value"
      const std::size_t open = line.find(" (", 2);
      const std::size_t close = line.find(") = ", 2);
      if (open == std::string_view::npos || close == std::string_view::npos || open > close) {
        continue;
      }
      layer->features.back()[std::string(line.substr(2, open - 2))] = {
          std::string(line.substr(open + 2, close - open - 2)),
          std::string(line.substr(close + 4))};
    }
  }
  return reading;
}

// The description of the text layer writes its smallint AnchorPosition column as "4.00"; GDAL
// reads the whole number and says so once per value. Every other warning or error counts.
bool IsProblem(std::string_view line) {
  if (line.find("ERROR") == std::string_view::npos &&
      line.find("Warning") == std::string_view::npos) {
    return false;
  }
  return !(line.find("Warning 1: Value '") != std::string_view::npos &&
           line.find("_ct.AnchorPosition parsed incompletely to integer") !=
               std::string_view::npos);
}

std::vector<std::string> Problems(const std::string& output) {
  std::vector<std::string> problems;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string_view line(output.data() + start, end - start);
    if (IsProblem(line)) problems.emplace_back(line);
    start = end + 1;
  }
  return problems;
}

// The column names declared in a .mif header, in order.
std::vector<std::string> ColumnNames(const fs::path& mif) {
  std::vector<std::string> names;
  bool inColumns = false;
  for (const std::string& line : SplitLines(ReadFile(mif))) {
    if (line == "DATA") break;
    if (inColumns) names.push_back(line.substr(2, line.find(' ', 2) - 2));
    if (line.starts_with("Columns ")) inColumns = true;
  }
  return names;
}

// The layers declare WindowsLatin1, which GDAL hands back as UTF-8.
std::string Latin1ToUtf8(std::string_view text) {
  std::string utf8;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8.push_back(c);
    } else {
      utf8.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return utf8;
}

// One written value against what GDAL read for it (nothing for a null).
void ExpectReadBack(const std::string& written, const OgrField* read, const std::string& where) {
  if (read == nullptr) {
    // GDAL leaves out a null date: one that is empty or not eight characters long.
    EXPECT_NE(written.size(), 8U) << where << " written '" << written << "' read as null";
    return;
  }
  if (read->type == "String") {
    EXPECT_EQ(read->value, Latin1ToUtf8(written)) << where;
  } else if (read->type == "Integer") {
    EXPECT_EQ(std::stoll(read->value),
              static_cast<long long>(std::strtod(written.c_str(), nullptr)))
        << where << " written '" << written << "'";
  } else if (read->type == "Real") {
    const double expected = std::strtod(written.c_str(), nullptr);
    EXPECT_NEAR(std::strtod(read->value.c_str(), nullptr), expected,
                1e-9 * std::max(1.0, std::fabs(expected)))
        << where << " written '" << written << "'";
  } else if (read->type == "Date") {
    ASSERT_EQ(written.size(), 8U) << where;
    EXPECT_EQ(read->value,
              written.substr(0, 4) + "/" + written.substr(4, 2) + "/" + written.substr(6, 2))
        << where;
  } else {
    ADD_FAILURE() << where << ": unexpected field type " << read->type;
  }
}

std::string_view KeywordOfLayer(std::string_view suffix) {
  for (const FeatureType& type : kFeatureTypes) {
    for (std::string_view layer : type.layers) {
      if (layer == suffix) return type.keyword;
    }
  }
  ADD_FAILURE() << "no feature type writes " << suffix;
  return {};
}

// Converts input into a fresh folder and opens every layer pair made with ogrinfo: no error or
// warning, one feature per object written, and every value of every row read back as written.
OgrReading ConvertAndReadWithOgrinfo(const fs::path& input) {
  TempDir work;
  const fs::path folder = work / "layers";
  fs::create_directory(folder);
  RecordingHost host;
  const RunOutcome outcome = Convert(host, {input}, folder);
  EXPECT_TRUE(outcome.completed) << outcome.failureCause;
  OgrReading reading = ReadWithOgrinfo(folder, work / "ogrinfo.stderr");
  EXPECT_EQ(Problems(reading.errors + reading.output), std::vector<std::string>{})
      << reading.errors;

  int layerFiles = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".mif") continue;
    ++layerFiles;
    const fs::path& mif = entry.path();
    const std::string name = mif.stem().string();
    SCOPED_TRACE(name);
    const OgrLayer& layer = reading.layers[name];
    const std::int64_t objects = CountObjects(mif, KeywordOfLayer(name.substr(name.rfind('_'))));
    EXPECT_EQ(layer.featureCount, objects);
    EXPECT_EQ(static_cast<std::int64_t>(layer.features.size()), objects);

    fs::path mid = mif;
    mid.replace_extension(".mid");
    const std::vector<std::string> rows = SplitLines(ReadFile(mid));
    const std::vector<std::string> columns = ColumnNames(mif);
    EXPECT_EQ(rows.size(), layer.features.size());
    for (std::size_t i = 0; i < rows.size() && i < layer.features.size(); ++i) {
      const std::vector<std::string> values = SplitMidRow(rows[i]);
      EXPECT_EQ(values.size(), columns.size()) << "row " << i + 1 << ": " << rows[i];
      if (values.size() != columns.size()) continue;
      for (std::size_t c = 0; c < columns.size(); ++c) {
        const auto field = layer.features[i].find(columns[c]);
        ExpectReadBack(values[c], field == layer.features[i].end() ? nullptr : &field->second,
                       "row " + std::to_string(i + 1) + " " + columns[c]);
      }
    }
  }
  EXPECT_EQ(layerFiles, 7) << "the seven Topography layer pairs";
  return reading;
}

const OgrFeature* FindByToid(const OgrLayer& layer, std::string_view toid) {
  for (const OgrFeature& feature : layer.features) {
    const auto field = feature.find("TOID");
    if (field != feature.end() && field->second.value == toid) return &feature;
  }
  return nullptr;
}

TEST(RealSamples, GdalReadsEveryLayerPairAsWritten) {
  if (!OgrinfoPresent()) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  const std::vector<Sample> samples = TopographySamples();
  ASSERT_FALSE(samples.empty()) << "no Topography sample under " << SampleData("gml/real");
  for (const Sample& sample : samples) {
    if (!sample.complete) continue;
    SCOPED_TRACE(sample.path.string());
    ConvertAndReadWithOgrinfo(sample.path);
  }
}

struct KnownValue {
  const char* sample;  // under tests/data, or a fixture when it starts with "fixture:"
  const char* layer;
  const char* toid;
  const char* field;
  const char* value;  // as GDAL prints it
};

// Values taken from the GML by hand, read back through GDAL.
const KnownValue kKnownValues[] = {
    {"gml/real/stetl/osmm-topo-small.gml", "_ta", "1000000347738391", "CalculatedAreaValue",
     "3674.503650"},
    {"gml/real/stetl/osmm-topo-small.gml", "_ta", "1000000347738391", "Theme",
     "Roads Tracks And Paths"},
    {"gml/real/stetl/osmm-topo-small.gml", "_tl", "1000000347735642", "AccuracyOfPosition", "1.0m"},
    {"gml/real/stetl/osmm-topo-small.gml", "_tl", "1000000347735642", "LastChangeDate",
     "2008/02/11"},
    {"gml/real/stetl/osmm-topo-small.gml", "_bl", "1000000738106555", "Theme",
     "Administrative Boundaries"},
    {"gml/real/stetl/osmm-topo-small.gml", "_tp", "1000000732239646", "DescriptiveTerm",
     "Spot Height"},
    // The height nested in the prefixed wrapper element, as real files give it.
    {"gml/real/stetl/osmm-topo-small.gml", "_tp", "1000000732239646", "HeightAboveDatum", "13.1"},
    {"gml/real/lodgeant-osmm-viewer/ValidFeatureCollection.xml", "_tp", "1000000732277248",
     "HeightAboveDatum", "25.3"},
    {"gml/real/lodgeant-osmm-viewer/ValidFeatureCollection.xml", "_ct", "5000005277336613",
     "TextString", "Post"},
    {"fixture:topography/quoted_values.gml", "_tl", "1000000000000101", "DescriptiveTerm",
     "Fence, Wall"},
    {"fixture:topography/quoted_values.gml", "_tl", "1000000000000101", "Make", "Manmade"},
    {"fixture:topography/quoted_values.gml", "_tp", "1000000000000102", "Theme",
     "Say \"hi\", twice"},
    {"fixture:topography/quoted_values.gml", "_tp", "1000000000000102", "HeightAboveDatum", "48.8"},
    {"fixture:topography/quoted_values.gml", "_bl", "1000000000000103", "LastReasonForChange",
     "\"Moved\""},
};

TEST(RealSamples, GdalReadsKnownValuesIncludingQuotedCommas) {
  if (!OgrinfoPresent()) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  std::map<std::string, OgrReading> readings;  // each input converted and read once
  for (const KnownValue& known : kKnownValues) {
    const std::string_view sample = known.sample;
    const fs::path input = sample.starts_with("fixture:") ? Fixture(std::string(sample.substr(8)))
                                                          : SampleData(std::string(sample));
    ASSERT_TRUE(fs::exists(input)) << "missing sample " << input;
    SCOPED_TRACE(std::string(known.toid) + " " + known.field);
    if (!readings.contains(known.sample)) {
      readings[known.sample] = ConvertAndReadWithOgrinfo(input);
    }
    const OgrLayer& layer = readings[known.sample].layers[input.stem().string() + known.layer];
    const OgrFeature* feature = FindByToid(layer, known.toid);
    ASSERT_NE(feature, nullptr);
    const auto field = feature->find(known.field);
    ASSERT_NE(field, feature->end());
    EXPECT_EQ(field->second.value, known.value);
  }
}

}  // namespace
}  // namespace quarvel::test
