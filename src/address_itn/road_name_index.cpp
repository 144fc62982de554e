// The road name index. An ITN link carries no name: a Road feature states its name and then
// lists the links it is made of by reference. A pass of its own over the file, before the
// scan, pairs every referenced link's TOID with the road's name; a link referenced by several
// roads keeps the name of the last one. The file is opened a second time for this pass, so
// the input stays streamed and is never held whole.
#include "address_itn/road_name_index.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/character_entities.h"
#include "engine/element_reader.h"
#include "input/byte_source.h"
#include "input/conversion_error.h"
#include "input/line_source.h"

namespace quarvel {

namespace {

constexpr std::string_view kRoadNameTag = "<osgb:roadName>";
// "<osgb:networkMember xlink:href='#osgb" puts the attribute name at position 21 and the
// referenced TOID's first digit at position 38.
constexpr std::string_view kReferenceAttribute = "xlink:href";
constexpr std::size_t kReferenceAttributeStart = 21;
constexpr std::size_t kReferencedToidStart = 38;
constexpr std::size_t kToidLength = 16;

// The text after the road name tag up to the line's first "</"; empty without one.
std::string_view RawRoadName(std::string_view line) {
  const std::size_t close = line.find("</", kRoadNameTag.size());
  if (close == std::string_view::npos) return {};
  return line.substr(kRoadNameTag.size(), close - kRoadNameTag.size());
}

// Characters start to start + length - 1 (1-based) of line, fewer when the line is shorter.
std::string_view Slice(std::string_view line, std::size_t start, std::size_t length) {
  if (line.size() < start) return {};
  return line.substr(start - 1, length);
}

}  // namespace

std::unique_ptr<ProductState> BuildRoadNameIndex(FeatureContext& context) {
  auto names = std::make_unique<RoadNameIndex>();
  LineSource lines(context.ReopenInput());
  std::string name;
  std::int64_t index = 0;
  std::optional<std::string_view> raw = lines.Line(index);
  while (raw) {
    std::string_view line = TrimLeft(*raw);
    if (!line.starts_with(kRoadNameTag)) {
      lines.Release(++index);
      raw = lines.Line(index);
      continue;
    }
    const std::int64_t nameLine = index;
    AssignDecoded(name, RawRoadName(line));
    context.EncodeText(name);
    // The references follow the name; the first line that is none is examined again above,
    // as it may name the next road.
    for (;;) {
      lines.Release(++index);
      raw = lines.Line(index);
      if (!raw) {
        throw ConversionError(nameLine + 1, "the file ends after the road name '" + name + "'");
      }
      line = TrimLeft(*raw);
      if (!SliceEquals(line, kReferenceAttributeStart, kReferenceAttribute)) break;
      names->Name(Slice(line, kReferencedToidStart, kToidLength), name);
    }
  }
  return names;
}

}  // namespace quarvel
