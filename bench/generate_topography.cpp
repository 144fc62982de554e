// Writes a large, realistic OS MasterMap Topography GML file for benchmarks, in the raw
// delivery layout: no indentation, single quotes, one element per line, LF line ends.
//
//   generate_topography OUTPUT SIZE [--seed N] [--mixed] [--chunk I [--overlap SHARE]]
//                       [--changes SHARE] [--extent METRES] [--large-areas]
//
// SIZE is the approximate file size in bytes, with an optional suffix K, M or G (powers of
// 1000). The same size and seed always give the same file. Features are grouped by type, as
// in the chunk files Ordnance Survey delivers; --mixed interleaves the types instead.
//
// --chunk makes file I of a delivery: its features and TOIDs are its own (chunk 0 is the file
// made without --chunk). Delivered chunks overlap, a feature across the edge coming in each
// chunk it touches, so with --overlap a share SHARE (at most 0.5) of chunk I's features, of
// each type, repeat features of chunk I-1 under their TOID: two thirds at the same version,
// one third at a higher one. Merging chunks 0 to K-1 then drops exactly the repeats, whose
// number is printed on standard output.
//
// --changes writes, instead of the file, a change-only update of it: a share SHARE (at most
// 0.5) of its features changed, and as many again new ones and departures. Of the changes,
// seven in ten are new versions (an area now and then becoming a landform, or a landform an
// area), two in ten departures, and one in ten features new to the file; the counts are
// printed on standard output.
//
// --extent spreads the features over a square of that side (default 10000 m, the 10 km
// square of a delivered tile) instead: a small extent packs a small file as densely as a town
// for a picture of it (scripts/draw-map.sh).
//
// --large-areas gives every area an outer ring of 2000 to 6000 vertices, as fields, woods and
// water bodies have: fewer features, most bytes on long coordinate lines, the other end of
// the work per byte from the default mix. It goes with neither --chunk nor --changes.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "random.h"
#include "size_argument.h"

namespace {

using bench::ParseSize;
using bench::Random;

// The attributes that go together for one kind of feature.
struct Profile {
  int featureCode;
  std::string_view theme;
  std::string_view secondTheme;  // empty when the feature has one theme
  std::string_view group;
  std::string_view term;  // empty: no descriptiveTerm element
  std::string_view make;  // empty: no make element
  std::string_view presence;
  int weight;
};

constexpr std::array kAreaProfiles = {
    Profile{10021, "Buildings", "", "Building", "", "Manmade", "", 30},
    Profile{10053, "Land", "", "General Surface", "", "Natural", "", 12},
    Profile{10056, "Land", "", "General Surface", "", "Manmade", "", 18},
    Profile{10054, "Land", "", "General Surface", "Multi Surface", "Multiple", "", 4},
    Profile{10172, "Roads Tracks And Paths", "", "Road Or Track", "", "Manmade", "", 8},
    Profile{10123, "Roads Tracks And Paths", "", "Path", "", "Manmade", "", 3},
    Profile{10183, "Roads Tracks And Paths", "", "Roadside", "", "Natural", "", 6},
    Profile{10111, "Land", "", "Natural Environment", "Nonconiferous Trees", "Natural", "", 4},
    Profile{10089, "Water", "", "Inland Water", "", "Natural", "", 3},
    Profile{10185, "Structures", "", "Structure", "", "Manmade", "", 2},
    Profile{10031, "Terrain And Height", "Land", "Landform", "Cliff", "Natural", "", 3},
    Profile{10096, "Terrain And Height", "", "Landform", "Slope", "Natural", "", 2},
    Profile{10187, "Heritage And Antiquities", "Land", "Historic Interest", "", "Manmade", "", 1},
    Profile{10119, "Rail", "", "Rail", "", "Manmade", "", 1},
};
constexpr std::array kLineProfiles = {
    Profile{10019, "Buildings", "", "Building", "Outline", "", "Obstructing", 30},
    Profile{10046, "Land", "", "General Feature", "", "", "Obstructing", 25},
    Profile{10045, "Land", "", "General Feature", "", "", "Edge / Limit", 20},
    Profile{10047, "Roads Tracks And Paths", "", "Road Or Track", "", "", "Edge / Limit", 10},
    Profile{10056, "Land", "", "General Feature", "Overhead Construction", "", "Overhead", 3},
    Profile{10017, "Terrain And Height", "", "Landform", "Top Of Slope", "", "Edge / Limit", 4},
    Profile{10048, "Water", "", "Inland Water", "", "", "Obstructing", 4},
    Profile{10043, "Rail", "", "Rail", "Track", "", "Obstructing", 2},
    Profile{10060, "Heritage And Antiquities", "", "Historic Interest", "", "", "Edge / Limit", 1},
};
constexpr std::array kBoundaryProfiles = {
    Profile{10128, "Administrative Boundaries", "", "Political Or Administrative", "Electoral", "",
            "Boundary", 6},
    Profile{10131, "Administrative Boundaries", "", "Political Or Administrative", "Civil Parish",
            "", "Boundary", 3},
    Profile{10136, "Administrative Boundaries", "", "Political Or Administrative", "County", "",
            "Boundary", 1},
};
constexpr std::array kPointProfiles = {
    Profile{10197, "Terrain And Height", "", "Terrain And Height", "Spot Height", "", "", 10},
    Profile{10179, "Roads Tracks And Paths", "", "Roadside", "Pole", "", "", 4},
    Profile{10130, "Structures", "", "Structure", "Pylon", "Manmade", "", 2},
    Profile{10095, "Land", "", "Natural Environment", "Coniferous Tree", "Natural", "", 2},
    Profile{10067, "Terrain And Height", "", "Height Control", "Bench Mark", "", "", 1},
};
constexpr std::array kTextProfiles = {
    Profile{10026, "Buildings", "", "Buildings Or Structure", "", "Manmade", "", 12},
    Profile{10178, "Roads Tracks And Paths", "", "Roadside", "", "", "", 4},
    Profile{10169, "Roads Tracks And Paths", "", "Road Or Track", "", "", "", 4},
    Profile{10184, "Land", "", "General Surface", "", "", "", 2},
    Profile{10199, "Water", "", "Inland Water", "", "Natural", "", 1},
    Profile{10147, "Administrative Boundaries", "", "Political Or Administrative", "", "", "", 1},
};
constexpr std::array kSymbolProfiles = {
    Profile{10165, "Rail", "", "Rail", "Switch", "", "", 3},
    Profile{10066, "Terrain And Height", "", "Height Control", "Bench Mark", "", "", 2},
    Profile{10082, "Administrative Boundaries", "", "Political Or Administrative",
            "Boundary Half Mereing", "", "", 3},
    Profile{10170, "Roads Tracks And Paths", "", "Road Or Track", "Direction Of Flow", "", "", 1},
};

constexpr std::array kReasons = {"New",          "Modified", "Attributes", "Reclassified",
                                 "Restructured", "Position", "Restructure"};
constexpr std::array kAccuracies = {"1.0m", "0.8m", "2.5m", "8.0m"};
constexpr std::array kStreetWords = {"High",    "Church", "Mill", "Station", "Park",  "Victoria",
                                     "Queen's", "King",   "New",  "School",  "North", "Manor"};
constexpr std::array kStreetKinds = {"Street", "Road", "Lane",    "Close",
                                     "Avenue", "Way",  "Gardens", "Terrace"};
constexpr std::array kShortTexts = {"PH",  "El Sub Sta", "Post",  "Sl",    "Pond", "Issues",
                                    "FB",  "Car Park",   "Track", "Drain", "TCB",  "Works",
                                    "Sch", "Church",     "Hall",  "Farm",  "LB",   "Mast"};

// The side of the square the features lie in, in millimetres.
constexpr std::int64_t kTileExtent = 10'000'000;

class Writer {
 public:
  // firstToid: TOIDs made before this file's first, so that chunks of a delivery differ.
  Writer(std::FILE* file, std::uint64_t seed, std::int64_t firstToid = 0,
         std::int64_t extent = kTileExtent)
      : file_(file), random_(seed), toid_(firstToid), extent_(extent) {
    buffer_.reserve(std::size_t{1} << 20);
  }

  std::uint64_t BytesWritten() const { return written_ + buffer_.size(); }
  void MakeAreasLarge() { largeAreas_ = true; }
  // What was written since the last Flush; without a file, all of it is kept until then.
  std::string_view Unflushed() const { return buffer_; }
  // A feature made by another Writer, written as it is.
  void Copy(std::string_view feature) { Put(feature); }

  void Flush() {
    if (file_ != nullptr && !buffer_.empty()) {
      if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
        std::perror("write");
        std::exit(1);
      }
    }
    written_ += buffer_.size();
    buffer_.clear();
  }

  void Header() {
    Put("<?xml version='1.0' encoding='UTF-8'?>\n");
    Put("<osgb:FeatureCollection xmlns:osgb='http://www.ordnancesurvey.co.uk/xml/namespaces/osgb'"
        " xmlns:gml='http://www.opengis.net/gml' xmlns:xlink='http://www.w3.org/1999/xlink'"
        " xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'"
        " xsi:schemaLocation='http://www.ordnancesurvey.co.uk/xml/namespaces/osgb"
        " http://www.ordnancesurvey.co.uk/xml/schema/v7/OSDNFFeatures.xsd' fid='GDS-58116-1'>\n");
    Put("<gml:description>Ordnance Survey, (c) Crown Copyright. All rights reserved, "
        "2009-07-30</gml:description>\n");
    Put("<gml:boundedBy>\n<gml:null>unknown</gml:null>\n</gml:boundedBy>\n");
    Put("<osgb:queryTime>2009-07-30T02:35:17</osgb:queryTime>\n");
    Put("<osgb:queryExtent>\n<osgb:Rectangle srsName='osgb:BNG'>\n");
    Put("<gml:coordinates>290000.000,90000.000 300000.000,100000.000</gml:coordinates>\n");
    Put("</osgb:Rectangle>\n</osgb:queryExtent>\n");
  }

  void Footer() {
    Put("<gml:boundedBy>\n<gml:Box srsName='osgb:BNG'>\n");
    Put("<gml:coordinates>290000.000,90000.000 300000.000,100000.000</gml:coordinates>\n");
    Put("</gml:Box>\n</gml:boundedBy>\n</osgb:FeatureCollection>\n");
  }

  void Area() {
    const Profile& p = Pick(kAreaProfiles);
    Open("topographicMember", "TopographicArea");
    Common(p);
    // Areas carry their area value right after the theme; the translator reads it as a real.
    const std::int64_t x = RandomX(), y = RandomY();
    const int outerVertices = OuterVertexCount();
    const double radius = outerVertices > 1000 ? 400.0 : 4.0 + random_.Unit() * 40.0;
    PutElement("calculatedAreaValue",
               Decimal(static_cast<std::int64_t>(radius * radius * 3.14159 * 1e6 *
                                                 (0.6 + 0.3 * random_.Unit())),
                       6));
    History();
    Classification(p, true);
    Put("<osgb:polygon>\n<gml:Polygon srsName='osgb:BNG'>\n");
    Ring("outerBoundaryIs", x, y, radius, outerVertices);
    // Holes: courtyards, islands and enclosed plots inside a few percent of the areas.
    if (random_.Chance(0.05)) {
      const std::int64_t holes = random_.Chance(0.8) ? 1 : random_.Between(2, 4);
      for (std::int64_t h = 0; h < holes; ++h) {
        Ring("innerBoundaryIs", x, y, radius * 0.3, static_cast<int>(random_.Between(4, 24)));
      }
    }
    Put("</gml:Polygon>\n</osgb:polygon>\n");
    Close("topographicMember", "TopographicArea");
  }

  void Line(bool boundary) {
    const Profile& p = boundary ? Pick(kBoundaryProfiles) : Pick(kLineProfiles);
    const std::string_view member = boundary ? "boundaryMember" : "topographicMember";
    const std::string_view type = boundary ? "BoundaryLine" : "TopographicLine";
    Open(member, type);
    Common(p);
    PutElement("accuracyOfPosition",
               kAccuracies[static_cast<std::size_t>(random_.Chance(0.8) ? 0 : random_.Below(4))]);
    History();
    Classification(p, false);
    Put("<osgb:polyline>\n<gml:LineString srsName='osgb:BNG'>\n");
    const int vertices = boundary
                             ? static_cast<int>(random_.Between(2, 120))
                             : (random_.Chance(0.6) ? 2 : static_cast<int>(random_.Between(3, 30)));
    Put("<gml:coordinates>");
    std::int64_t x = RandomX(), y = RandomY();
    for (int i = 0; i < vertices; ++i) {
      if (i > 0) Put(" ");
      Tuple(x, y);
      x += random_.Between(-8000, 8000);
      y += random_.Between(-8000, 8000);
    }
    Put("</gml:coordinates>\n");
    Put("</gml:LineString>\n</osgb:polyline>\n");
    Close(member, type);
  }

  void Point() {
    const Profile& p = Pick(kPointProfiles);
    Open("topographicMember", "TopographicPoint");
    Common(p);
    PutElement("accuracyOfPosition", "1.0m");
    History();
    PutElement("descriptiveGroup", p.group);
    if (!p.term.empty()) PutElement("descriptiveTerm", p.term);
    if (p.featureCode == 10197 || p.featureCode == 10067) {
      Put("<osgb:heightAboveDatum>\n");
      PutElement("heightAboveDatum", Decimal(random_.Between(-20, 9000), 1));
      PutElement("accuracyOfHeightAboveDatum", "1.0m");
      Put("</osgb:heightAboveDatum>\n");
    }
    if (!p.make.empty()) PutElement("make", p.make);
    PutElement("physicalLevel", "50");
    PointGeometry("point");
    Close("topographicMember", "TopographicPoint");
  }

  void Text() {
    const Profile& p = Pick(kTextProfiles);
    Open("cartographicMember", "CartographicText");
    Common(p);
    Put("<osgb:anchorPoint>\n<gml:Point srsName='osgb:BNG'>\n<gml:coordinates>");
    Tuple(RandomX(), RandomY());
    Put("</gml:coordinates>\n</gml:Point>\n</osgb:anchorPoint>\n");
    History();
    PutElement("descriptiveGroup", p.group);
    if (!p.make.empty()) PutElement("make", p.make);
    PutElement("physicalLevel", "50");
    Put("<osgb:textRendering>\n");
    PutElement("anchorPosition", Number(random_.Below(9)));
    PutElement("font", Number(random_.Below(3)));
    PutElement("height", random_.Chance(0.7) ? "1.500" : (random_.Chance(0.5) ? "2.500" : "4.0"));
    PutElement("orientation", Number(random_.Chance(0.5) ? 0 : random_.Below(3600)));
    Put("</osgb:textRendering>\n");
    PutElement("textString", TextString(p));
    Close("cartographicMember", "CartographicText");
  }

  void Symbol() {
    const Profile& p = Pick(kSymbolProfiles);
    Open("cartographicMember", "CartographicSymbol");
    Common(p);
    History();
    PutElement("descriptiveGroup", p.group);
    if (!p.term.empty()) PutElement("descriptiveTerm", p.term);
    PutElement("orientation", Number(random_.Below(3600)));
    PutElement("physicalLevel", "50");
    PointGeometry("point");
    Close("cartographicMember", "CartographicSymbol");
  }

 private:
  void Put(std::string_view text) {
    buffer_.append(text);
    // Without a file the buffer is emptied by the caller only, who may want a feature whole.
    if (file_ != nullptr && buffer_.size() >= (std::size_t{1} << 20)) Flush();
  }

  void PutElement(std::string_view name, std::string_view value) {
    buffer_.append("<osgb:").append(name).append(">").append(value);
    buffer_.append("</osgb:").append(name).append(">\n");
  }

  template <std::size_t N>
  const Profile& Pick(const std::array<Profile, N>& profiles) {
    int total = 0;
    for (const Profile& p : profiles) total += p.weight;
    auto roll = static_cast<int>(random_.Below(total));
    for (const Profile& p : profiles) {
      if (roll < p.weight) return p;
      roll -= p.weight;
    }
    return profiles.back();
  }

  std::string_view Number(std::int64_t value) {
    const auto result = std::to_chars(number_, number_ + sizeof number_, value);
    return {number_, static_cast<std::size_t>(result.ptr - number_)};
  }

  // value / 10^decimals written with exactly that many decimals.
  std::string_view Decimal(std::int64_t value, int decimals) {
    char* out = number_;
    if (value < 0) {
      *out++ = '-';
      value = -value;
    }
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    out = std::to_chars(out, number_ + sizeof number_, value / scale).ptr;
    if (decimals > 0) {
      *out++ = '.';
      std::int64_t fraction = value % scale;
      for (std::int64_t digit = scale / 10; digit > 0; digit /= 10) {
        *out++ = static_cast<char>('0' + fraction / digit);
        fraction %= digit;
      }
    }
    return {number_, static_cast<std::size_t>(out - number_)};
  }

  // Coordinates are held in millimetres of the British National Grid.
  std::int64_t RandomX() { return random_.Between(290000000, 290000000 + extent_ - 1); }
  std::int64_t RandomY() { return random_.Between(90000000, 90000000 + extent_ - 1); }

  void Tuple(std::int64_t x, std::int64_t y) {
    Put(Decimal(x, 3));
    Put(",");
    Put(Decimal(y, 3));
  }

  int OuterVertexCount() {
    if (largeAreas_) return static_cast<int>(random_.Between(2000, 6000));
    // Most areas are small; about one in 3000 is a large field, wood or water body.
    if (random_.Chance(1.0 / 3000)) return static_cast<int>(random_.Between(1001, 3000));
    if (random_.Chance(0.1)) return static_cast<int>(random_.Between(30, 200));
    return static_cast<int>(random_.Between(5, 30));
  }

  void Ring(std::string_view boundary, std::int64_t cx, std::int64_t cy, double radius,
            int vertices) {
    Put("<gml:");
    Put(boundary);
    Put(">\n<gml:LinearRing>\n<gml:coordinates>");
    std::int64_t firstX = 0, firstY = 0;
    const double step = 6.283185307179586 / (vertices - 1);
    for (int i = 0; i < vertices - 1; ++i) {
      const double r = radius * (0.85 + 0.15 * random_.Unit()) * 1000.0;
      const auto x = cx + static_cast<std::int64_t>(r * std::cos(step * i)) / 10 * 10;
      const auto y = cy + static_cast<std::int64_t>(r * std::sin(step * i)) / 10 * 10;
      if (i == 0) {
        firstX = x;
        firstY = y;
      } else {
        Put(" ");
      }
      Tuple(x, y);
    }
    Put(" ");
    Tuple(firstX, firstY);  // rings are closed
    Put("</gml:coordinates>\n</gml:LinearRing>\n</gml:");
    Put(boundary);
    Put(">\n");
  }

  void PointGeometry(std::string_view property) {
    Put("<osgb:");
    Put(property);
    Put(">\n<gml:Point srsName='osgb:BNG'>\n<gml:coordinates>");
    Tuple(RandomX(), RandomY());
    Put("</gml:coordinates>\n</gml:Point>\n</osgb:");
    Put(property);
    Put(">\n");
  }

  void Open(std::string_view member, std::string_view type) {
    Put("<osgb:");
    Put(member);
    Put(">\n<osgb:");
    Put(type);
    Put(" fid='osgb");
    // TOIDs are 16 digits, mostly from the 1000000... range, some from the newer 5000000...
    Put(Number((random_.Chance(0.9) ? 1000000000000000 : 5000000000000000) + ++toid_ * 7 +
               random_.Below(7)));
    Put("'>\n");
  }

  void Close(std::string_view member, std::string_view type) {
    Put("</osgb:");
    Put(type);
    Put(">\n</osgb:");
    Put(member);
    Put(">\n");
  }

  std::string_view Date(int firstYear) {
    const auto year = random_.Between(firstYear, 2024);
    const auto month = random_.Between(1, 12);
    const auto day = random_.Between(1, 28);
    std::snprintf(date_, sizeof date_, "%04d-%02d-%02d", static_cast<int>(year),
                  static_cast<int>(month), static_cast<int>(day));
    return {date_, 10};
  }

  void Common(const Profile& p) {
    PutElement("featureCode", Number(p.featureCode));
    PutElement("version", Number(random_.Between(1, 12)));
    PutElement("versionDate", Date(2001));
    PutElement("theme", p.theme);
    if (!p.secondTheme.empty()) PutElement("theme", p.secondTheme);
  }

  void History() {
    const std::int64_t changes = random_.Chance(0.3) ? 1 : random_.Between(2, 7);
    for (std::int64_t i = 0; i < changes; ++i) {
      Put("<osgb:changeHistory>\n");
      PutElement("changeDate", Date(1990));
      PutElement("reasonForChange",
                 kReasons[static_cast<std::size_t>(i == 0 ? 0 : random_.Below(kReasons.size()))]);
      Put("</osgb:changeHistory>\n");
    }
  }

  void Classification(const Profile& p, bool area) {
    PutElement("descriptiveGroup", p.group);
    if (!p.term.empty()) PutElement("descriptiveTerm", p.term);
    if (!p.make.empty()) PutElement("make", p.make);
    PutElement("physicalLevel", random_.Chance(0.97) ? "50" : "51");
    if (!area && !p.presence.empty()) PutElement("physicalPresence", p.presence);
  }

  std::string_view TextString(const Profile& p) {
    text_.clear();
    if (p.featureCode == 10026 && random_.Chance(0.8)) {
      text_.append(Number(random_.Between(1, 250)));
      if (random_.Chance(0.1)) text_.push_back('a');
    } else if (p.featureCode == 10169) {
      text_.append(kStreetWords[static_cast<std::size_t>(random_.Below(kStreetWords.size()))]);
      if (text_.back() == 's' && text_[text_.size() - 2] == '\'') {
        text_.replace(text_.size() - 2, 1, "&apos;");
      }
      text_.push_back(' ');
      text_.append(kStreetKinds[static_cast<std::size_t>(random_.Below(kStreetKinds.size()))]);
    } else if (random_.Chance(0.02)) {
      text_.append("Smith &amp; Sons");
    } else {
      text_.append(kShortTexts[static_cast<std::size_t>(random_.Below(kShortTexts.size()))]);
    }
    return text_;
  }

  std::FILE* file_;
  Random random_;
  std::string buffer_;
  std::uint64_t written_ = 0;
  std::int64_t toid_;
  std::int64_t extent_;
  bool largeAreas_ = false;
  char number_[32] = {};
  char date_[16] = {};
  std::string text_;
};

// Feature types with their share of the features of a typical urban and rural mix, in the
// order a delivered chunk file lists them.
enum class Kind { Area, Line, Boundary, Symbol, Text, Point };
struct Share {
  Kind kind;
  double share;
};
constexpr std::array kShares = {
    Share{Kind::Area, 0.42},    Share{Kind::Line, 0.475}, Share{Kind::Boundary, 0.005},
    Share{Kind::Symbol, 0.015}, Share{Kind::Text, 0.055}, Share{Kind::Point, 0.03},
};

void WriteFeature(Writer& writer, Kind kind) {
  switch (kind) {
    case Kind::Area:
      writer.Area();
      break;
    case Kind::Line:
      writer.Line(false);
      break;
    case Kind::Boundary:
      writer.Line(true);
      break;
    case Kind::Symbol:
      writer.Symbol();
      break;
    case Kind::Text:
      writer.Text();
      break;
    case Kind::Point:
      writer.Point();
      break;
  }
}

// Average size of one feature of each kind, measured on a sample that is not written.
std::array<double, kShares.size()> AverageSizes(std::uint64_t seed, bool largeAreas) {
  std::array<double, kShares.size()> sizes{};
  // Large areas are a hundred times longer: fewer of them give as good an average.
  const int samples = largeAreas ? 500 : 20000;
  for (std::size_t k = 0; k < kShares.size(); ++k) {
    Writer sample(nullptr, seed ^ 0x5A5A5A5AULL);
    if (largeAreas) sample.MakeAreasLarge();
    for (int i = 0; i < samples; ++i) {
      WriteFeature(sample, kShares[k].kind);
      if (i % 256 == 0) sample.Flush();
    }
    sample.Flush();
    sizes[k] = static_cast<double>(sample.BytesWritten()) / samples;
  }
  return sizes;
}

constexpr std::size_t kKinds = kShares.size();
using Counts = std::array<std::int64_t, kKinds>;

// Chunk numbers stay below this, so that the TOIDs of every chunk keep 16 digits.
constexpr std::int64_t kChunks = 1000;
// TOIDs a chunk may use: far more than the features of any file that fits on a disk.
constexpr std::int64_t kToidsPerChunk = 100'000'000'000;

// Chunk 0 is made with the seed itself, so that it is the file made without --chunk.
std::uint64_t ChunkSeed(std::uint64_t seed, std::int64_t chunk) {
  if (chunk == 0) return seed;
  Random mix(seed ^ (static_cast<std::uint64_t>(chunk) * 0xD1B54A32D192ED03ULL));
  return mix.Next();
}

// Calls make(k) for each feature a chunk makes itself, k indexing kShares, in file order.
// The order depends on the counts and the seed only, so that the chunk after can make the
// same features again to repeat some of them.
template <typename Make>
void OwnFeatures(Counts remaining, bool mixed, std::uint64_t chunkSeed, Make make) {
  if (mixed) {
    Random order(chunkSeed * 31 + 7);
    std::int64_t left = 0;
    for (std::int64_t r : remaining) left += r;
    for (; left > 0; --left) {
      auto roll = order.Below(left);
      std::size_t k = 0;
      while (roll >= remaining[k]) roll -= remaining[k++];
      --remaining[k];
      make(k);
    }
  } else {
    for (std::size_t k = 0; k < kKinds; ++k) {
      for (std::int64_t i = 0; i < remaining[k]; ++i) make(k);
    }
  }
}

// A higher version in place of the one in feature, the single version element it has.
void RaiseVersion(std::string& feature, std::int64_t by) {
  constexpr std::string_view kOpen = "<osgb:version>";
  const std::size_t start = feature.find(kOpen) + kOpen.size();
  const std::size_t end = feature.find('<', start);
  std::int64_t version = 0;
  std::from_chars(feature.data() + start, feature.data() + end, version);
  feature.replace(start, end - start, std::to_string(version + by));
}

struct Repeats {
  std::array<std::vector<std::string>, kKinds> features;  // in the neighbour's file order
  std::int64_t count = 0;
  std::int64_t raised = 0;  // of them at a higher version
};

// Chooses wanted[k] of the own features of chunk, of each type, to be repeated by the chunk
// after it, and makes them again.
Repeats Repeat(std::uint64_t seed, std::int64_t chunk, const Counts& own, bool mixed,
               const Counts& wanted, std::int64_t extent) {
  Repeats repeats;
  Writer neighbour(nullptr, ChunkSeed(seed, chunk), chunk * kToidsPerChunk, extent);
  // Of its own stream, so that which features repeat does not change what the chunk holds.
  Random pick(ChunkSeed(seed, chunk + 1) ^ 0x7E9EA75ULL);
  Counts needed = wanted;
  Counts left = own;
  OwnFeatures(own, mixed, ChunkSeed(seed, chunk), [&](std::size_t k) {
    neighbour.Flush();
    WriteFeature(neighbour, kShares[k].kind);
    // Selection sampling: exactly wanted[k] of own[k], each equally likely.
    if (needed[k] > 0 && pick.Below(left[k]) < needed[k]) {
      --needed[k];
      std::string feature(neighbour.Unflushed());
      if (pick.Chance(1.0 / 3)) {
        RaiseVersion(feature, pick.Between(1, 3));
        ++repeats.raised;
      }
      repeats.features[k].push_back(std::move(feature));
      ++repeats.count;
    }
    --left[k];
  });
  return repeats;
}

// The TOID of a feature's text, "osgb" and its digits.
std::string_view ToidOf(std::string_view feature) {
  constexpr std::string_view kFid = "fid='";
  const std::size_t start = feature.find(kFid) + kFid.size();
  return feature.substr(start, feature.find('\'', start) - start);
}

// An area of another layer: a landform becomes general surface, anything else a landform.
void SwapLandform(std::string& feature) {
  constexpr std::string_view kOpen = "<osgb:descriptiveGroup>";
  const std::size_t start = feature.find(kOpen);
  if (start == std::string::npos) return;
  const std::size_t value = start + kOpen.size();
  const std::size_t end = feature.find('<', value);
  const bool landform = feature.compare(value, end - value, "Landform") == 0;
  feature.replace(value, end - value, landform ? "General Surface" : "Landform");
}

struct ChangeCounts {
  std::int64_t raised = 0;
  std::int64_t moved = 0;  // of them, areas that change layer
  std::int64_t departed = 0;
  std::int64_t added = 0;
};

// The change-only update of the file the other arguments make: its own features replayed, a
// share of them written again at a higher version or departed, and new ones after them.
ChangeCounts WriteChanges(std::FILE* file, std::uint64_t seed, std::int64_t chunk,
                          const Counts& own, bool mixed, double share, std::int64_t extent) {
  ChangeCounts counts;
  Writer replay(nullptr, ChunkSeed(seed, chunk), chunk * kToidsPerChunk, extent);
  Writer out(file, ChunkSeed(seed, chunk) ^ 0xC0FFEEULL, 0, extent);
  Random pick(ChunkSeed(seed, chunk) ^ 0xC4A96E5ULL);
  out.Header();
  std::vector<std::string> departures;
  OwnFeatures(own, mixed, ChunkSeed(seed, chunk), [&](std::size_t k) {
    replay.Flush();
    WriteFeature(replay, kShares[k].kind);
    if (!pick.Chance(share)) return;
    const double roll = pick.Unit();
    if (roll < 0.7) {
      std::string feature(replay.Unflushed());
      RaiseVersion(feature, pick.Between(1, 3));
      if (kShares[k].kind == Kind::Area && pick.Chance(0.2)) {
        SwapLandform(feature);
        ++counts.moved;
      }
      out.Copy(feature);
      out.Flush();
      ++counts.raised;
    } else if (roll < 0.9) {
      departures.push_back("<osgb:departedMember><osgb:DepartedFeature fid='" +
                           std::string(ToidOf(replay.Unflushed())) + "'/></osgb:departedMember>\n");
      ++counts.departed;
    } else {
      ++counts.added;
    }
  });
  // New features take TOIDs of the upper half of the chunk's range, which no file uses.
  Writer fresh(nullptr, ChunkSeed(seed, chunk) ^ 0xADDEDULL,
               chunk * kToidsPerChunk + kToidsPerChunk / 2, extent);
  for (std::int64_t i = 0; i < counts.added; ++i) {
    fresh.Flush();
    WriteFeature(fresh, kShares[static_cast<std::size_t>(i) % kKinds].kind);
    out.Copy(fresh.Unflushed());
    out.Flush();
  }
  for (const std::string& departure : departures) out.Copy(departure);
  out.Footer();
  out.Flush();
  return counts;
}

bool ParseShare(std::string_view text, double& share) {
  char* end = nullptr;
  const std::string copy(text);
  share = std::strtod(copy.c_str(), &end);
  return end != copy.c_str() && *end == '\0' && share >= 0 && share <= 0.5;
}

int Usage() {
  std::fprintf(stderr,
               "usage: generate_topography OUTPUT SIZE [--seed N] [--mixed]"
               " [--chunk I [--overlap SHARE]] [--changes SHARE] [--extent METRES]"
               " [--large-areas]\n"
               "  SIZE: approximate bytes, with an optional suffix K, M or G (powers of 1000)\n"
               "  --chunk I: chunk I (0 to %lld) of a delivery, with TOIDs of its own\n"
               "  --overlap SHARE: that share (0 to 0.5) of its features repeat chunk I-1's\n"
               "  --changes SHARE: a change-only update of the file instead, changing that share\n"
               "    (0 to 0.5) of its features\n"
               "  --extent METRES: the side of the square the features lie in (100 to 10000)\n"
               "  --large-areas: every area a ring of thousands of vertices (alone, or with\n"
               "    --seed, --mixed and --extent)\n",
               static_cast<long long>(kChunks - 1));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const char* output = argv[1];
  std::uint64_t target = 0;
  if (!ParseSize(argv[2], target)) return Usage();
  std::uint64_t seed = 1;
  bool mixed = false;
  bool largeAreas = false;
  std::int64_t chunk = -1;  // none given
  double overlap = 0;
  bool overlapGiven = false;
  double changes = -1;  // none asked for
  std::int64_t extent = kTileExtent;
  for (int i = 3; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--mixed") {
      mixed = true;
    } else if (arg == "--large-areas") {
      largeAreas = true;
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--chunk" && i + 1 < argc) {
      const std::string_view value = argv[++i];
      const auto result = std::from_chars(value.data(), value.data() + value.size(), chunk);
      if (result.ec != std::errc{} || result.ptr != value.data() + value.size() || chunk < 0 ||
          chunk >= kChunks) {
        return Usage();
      }
    } else if (arg == "--overlap" && i + 1 < argc) {
      if (!ParseShare(argv[++i], overlap)) return Usage();
      overlapGiven = true;
    } else if (arg == "--changes" && i + 1 < argc) {
      if (!ParseShare(argv[++i], changes)) return Usage();
    } else if (arg == "--extent" && i + 1 < argc) {
      const std::string_view value = argv[++i];
      std::int64_t metres = 0;
      const auto result = std::from_chars(value.data(), value.data() + value.size(), metres);
      if (result.ec != std::errc{} || result.ptr != value.data() + value.size() || metres < 100 ||
          metres > kTileExtent / 1000) {
        return Usage();
      }
      extent = metres * 1000;
    } else {
      return Usage();
    }
  }
  if (overlapGiven && chunk < 0) return Usage();
  if (largeAreas && (chunk >= 0 || changes >= 0)) return Usage();
  const bool chunked = chunk >= 0;
  if (!chunked) chunk = 0;

  // Every chunk has the same number of features of each type, the sizes measured with the
  // seed itself: the chunk after can then tell how many this one made.
  const auto sizes = AverageSizes(seed, largeAreas);
  double bytesPerFeature = 0;
  for (std::size_t k = 0; k < kKinds; ++k) bytesPerFeature += kShares[k].share * sizes[k];
  const double features = static_cast<double>(target) / bytesPerFeature;
  Counts total{};
  Counts repeated{};
  for (std::size_t k = 0; k < kKinds; ++k) {
    total[k] = std::max<std::int64_t>(1, std::llround(features * kShares[k].share));
    repeated[k] = static_cast<std::int64_t>(overlap * static_cast<double>(total[k]));
  }
  const auto ownOf = [&](std::int64_t c) {
    Counts own = total;
    if (c > 0) {
      for (std::size_t k = 0; k < kKinds; ++k) own[k] -= repeated[k];
    }
    return own;
  };
  Repeats repeats;
  if (chunk > 0) repeats = Repeat(seed, chunk - 1, ownOf(chunk - 1), mixed, repeated, extent);
  const Counts own = chunk > 0 ? ownOf(chunk) : total;

  std::FILE* file = std::fopen(output, "wb");
  if (file == nullptr) {
    std::perror(output);
    return 1;
  }
  if (changes >= 0) {
    const ChangeCounts counts = WriteChanges(file, seed, chunk, own, mixed, changes, extent);
    if (std::fclose(file) != 0) {
      std::perror(output);
      return 1;
    }
    std::printf("New versions: %lld (%lld changing layer)\nDeparted: %lld\nNew features: %lld\n",
                static_cast<long long>(counts.raised), static_cast<long long>(counts.moved),
                static_cast<long long>(counts.departed), static_cast<long long>(counts.added));
    return 0;
  }
  const std::uint64_t chunkSeed = ChunkSeed(seed, chunk);
  Writer writer(file, chunkSeed, chunk * kToidsPerChunk, extent);
  if (largeAreas) writer.MakeAreasLarge();
  writer.Header();
  // Repeats go among the own features of their type at random places.
  Random place(chunkSeed ^ 0x9A7E5ULL);
  Counts ownLeft = own;
  std::array<std::size_t, kKinds> next{};
  OwnFeatures(own, mixed, chunkSeed, [&](std::size_t k) {
    const std::vector<std::string>& mine = repeats.features[k];
    while (next[k] < mine.size()) {
      const auto repeatsLeft = static_cast<std::int64_t>(mine.size() - next[k]);
      if (place.Below(ownLeft[k] + repeatsLeft) >= repeatsLeft) break;
      writer.Copy(mine[next[k]++]);
    }
    WriteFeature(writer, kShares[k].kind);
    if (--ownLeft[k] == 0) {
      while (next[k] < mine.size()) writer.Copy(mine[next[k]++]);
    }
  });
  writer.Footer();
  writer.Flush();
  if (std::fclose(file) != 0) {
    std::perror(output);
    return 1;
  }
  if (chunked) {
    std::printf("Repeated features: %lld (%lld at a higher version)\n",
                static_cast<long long>(repeats.count), static_cast<long long>(repeats.raised));
  }
  return 0;
}
