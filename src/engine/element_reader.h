// The element test every translator reads properties with: a left-trimmed line that begins
// with an element's opening tag gives the text up to the line's first "</" as the value.
// Translators list their elements as data; a later occurrence overwrites an earlier one.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/feature_record.h"
#include "engine/gml_layout.h"
#include "input/byte_search.h"

namespace quarvel {

// Text and dates have their character entities decoded. The values a style or a layer is
// chosen by ("Landform", "Manmade", "A Road", ...) hold none of the five characters an entity
// stands for, so a decoded value equals one of them exactly when its GML text did.
enum class ValueKind {
  Text,     // the text, entities decoded
  Date,     // entities decoded, every "-" removed
  Integer,  // decimal text to a 32-bit signed integer
  Real,     // decimal number with "." as its point
};

// A feature's version: read by every translator into its record and, alone, by a merge's
// survey, which must find the same value.
inline constexpr std::string_view kVersionTag = kMasterMapLayout.versionTag;

struct ElementRule {
  std::string_view tag;  // the opening tag, e.g. "<osgb:featureCode>"
  ValueKind kind;
  std::variant<std::string FeatureFields::*, std::int32_t FeatureFields::*, double FeatureFields::*>
      field;
};

// A translator's element rules, grouped by the length of their opening tag: a line is only
// tested against the rules whose tag is as long as its own, mostly one or none.
class ElementRuleSet {
 public:
  // A rule as it is applied: its field resolved for its kind.
  struct Rule {
    std::string_view tag;
    ValueKind kind;
    std::string FeatureFields::*text = nullptr;  // Text and Date
    std::int32_t FeatureFields::*integer = nullptr;
    double FeatureFields::*real = nullptr;
  };

  ElementRuleSet(std::initializer_list<ElementRule> rules);
  // The rules of first, then those of second, as the two sets applied one after the other.
  ElementRuleSet(const ElementRuleSet& first, const ElementRuleSet& second);

  // The rules that can match a line whose opening tag is tagLength characters long (0: the
  // line has no ">"), in their order.
  std::span<const Rule> RulesFor(std::size_t tagLength) const {
    if (anyLength_) return rules_;
    if (tagLength >= kMaxLength) return {};
    const Range range = ranges_[tagLength];
    return std::span(grouped_).subspan(range.first, range.count);
  }

 private:
  static constexpr std::size_t kMaxLength = 64;
  struct Range {
    std::uint16_t first = 0;
    std::uint16_t count = 0;
  };
  void Group();

  std::vector<Rule> rules_;
  std::vector<Rule> grouped_;  // by tag length, in their order within a length
  std::array<Range, kMaxLength> ranges_{};
  bool anyLength_ = false;  // a tag leaves room for attributes or is very long: test them all
};

// The value of the element whose opening tag starts line, or nothing when the line does
// not start with it.
inline bool ElementValue(std::string_view line, std::string_view tag, std::string_view& value) {
  // The test on the tag's last character turns most lines away before the full comparison.
  if (line.size() < tag.size() || line[tag.size() - 1] != tag.back() ||
      !SameBytes(line.data(), tag.data(), tag.size())) {
    return false;
  }
  const std::size_t close = FindEndTag(line, tag.size());
  value = close == std::string_view::npos ? std::string_view{}
                                          : line.substr(tag.size(), close - tag.size());
  return true;
}

// True when line may hold an element that a rule reads: it begins with an opening tag. End
// tags, about half the lines of a feature, are turned away here, before any call.
inline bool MayHoldElement(std::string_view line) {
  return line.size() >= 2 && line[0] == '<' && line[1] != '/';
}

// ApplyElementRules for a line that may hold an element.
void ApplyMatchingRules(const ElementRuleSet& rules, std::string_view line, FeatureFields& record);

// Applies every rule whose tag starts line, in order. Throws ConversionError for a number
// that does not convert.
inline void ApplyElementRules(const ElementRuleSet& rules, std::string_view line,
                              FeatureFields& record) {
  if (MayHoldElement(line)) ApplyMatchingRules(rules, line, record);
}

// Conversions shared by the translators; element names the value in the error's text.
std::int32_t ParseInteger(std::string_view text, std::string_view element);
double ParseReal(std::string_view text, std::string_view element);
// A date: its character entities decoded, every "-" removed.
void AssignDate(std::string& target, std::string_view text);

// The identifier on a feature's first line (left-trimmed): from the 1-based position start
// (FeatureDescription::toidStart) up to the closing quote before the line's first ">"; empty
// when the line is too short for one.
std::string_view FeatureToid(std::string_view firstLine, std::size_t start);

bool IsMemberEndTrimmed(std::string_view line, std::string_view endTag);

// A member's end tag ends its feature also when blanks or tabs follow it. Asked of every line
// of a feature: most are turned away on their second character.
inline bool IsMemberEnd(std::string_view line, std::string_view endTag) {
  return line.size() >= endTag.size() && line[1] == endTag[1] && IsMemberEndTrimmed(line, endTag);
}

// "<osgb:version>" gives "osgb:version".
std::string_view ElementName(std::string_view tag);

}  // namespace quarvel
