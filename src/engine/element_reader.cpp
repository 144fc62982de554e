#include "engine/element_reader.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

#include "engine/conversion_error.h"

namespace quarvel {

std::string_view FeatureToid(std::string_view firstLine, std::size_t start) {
  const std::size_t close = firstLine.find('>');
  if (close == std::string_view::npos || close <= start) return {};
  return firstLine.substr(start - 1, close - start);
}

bool IsMemberEndTrimmed(std::string_view line, std::string_view endTag) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line == endTag;
}

std::string_view ElementName(std::string_view tag) {
  if (!tag.empty() && tag.front() == '<') tag.remove_prefix(1);
  if (!tag.empty() && tag.back() == '>') tag.remove_suffix(1);
  return tag;
}

std::int32_t ParseInteger(std::string_view text, std::string_view element) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
      (digits.front() == '-' && text.front() == '+')) {
    throw ConversionError("'" + std::string(text) + "' is not a whole number (" +
                          std::string(ElementName(element)) + ")");
  }
  return value;
}

double ParseReal(std::string_view text, std::string_view element) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
      (digits.front() == '-' && text.front() == '+')) {
    throw ConversionError("'" + std::string(text) + "' is not a number (" +
                          std::string(ElementName(element)) + ")");
  }
  return value;
}

void AssignDate(std::string& target, std::string_view text) {
  target.resize(text.size());
  char* out = target.data();
  for (char c : text) {
    *out = c;
    out += c != '-' ? 1 : 0;
  }
  target.resize(static_cast<std::size_t>(out - target.data()));
}

ElementRuleSet::ElementRuleSet(std::initializer_list<ElementRule> rules) : rules_(rules) {
  for (const ElementRule& rule : rules_) {
    if (rule.tag.size() < 2 || rule.tag[0] != '<' || rule.tag[1] == '/') {
      throw std::logic_error("an element rule's tag must be an opening tag");
    }
  }
  for (std::size_t length = 0; length < kMaxLength; ++length) {
    ranges_[length].first = static_cast<std::uint16_t>(grouped_.size());
    for (const ElementRule& rule : rules_) {
      if (rule.tag.back() != '>' || rule.tag.size() >= kMaxLength) anyLength_ = true;
      if (rule.tag.size() == length) grouped_.push_back(rule);
    }
    ranges_[length].count = static_cast<std::uint16_t>(grouped_.size() - ranges_[length].first);
  }
}

namespace {

void ApplyRules(std::span<const ElementRule> rules, std::string_view line, std::size_t tagLength,
                FeatureFields& record) {
  std::string_view value;
  for (const ElementRule& rule : rules) {
    if (rule.tag.size() != tagLength && rule.tag.back() == '>') continue;
    if (!ElementValue(line, rule.tag, value)) continue;
    switch (rule.kind) {
      case ValueKind::Text:
        (record.*std::get<std::string FeatureFields::*>(rule.field)).assign(value);
        break;
      case ValueKind::Date:
        AssignDate(record.*std::get<std::string FeatureFields::*>(rule.field), value);
        break;
      case ValueKind::Integer:
        record.*std::get<std::int32_t FeatureFields::*>(rule.field) = ParseInteger(value, rule.tag);
        break;
      case ValueKind::Real:
        record.*std::get<double FeatureFields::*>(rule.field) = ParseReal(value, rule.tag);
        break;
    }
  }
}

// An opening tag holds one ">", at its end: only the rules whose tag is as long as the line's
// own opening tag need the full test. 0 when the line holds no opening tag.
std::size_t OpeningTagLength(std::string_view line) { return FindChar(line, '>') + 1; }

}  // namespace

void ApplyMatchingRules(const ElementRuleSet& rules, std::string_view line, FeatureFields& record) {
  const std::size_t tagLength = OpeningTagLength(line);
  if (tagLength == 0) return;
  ApplyRules(rules.RulesFor(tagLength), line, tagLength, record);
}

void ApplyMatchingRules(const ElementRuleSet& first, const ElementRuleSet& second,
                        std::string_view line, FeatureFields& record) {
  const std::size_t tagLength = OpeningTagLength(line);
  if (tagLength == 0) return;
  ApplyRules(first.RulesFor(tagLength), line, tagLength, record);
  ApplyRules(second.RulesFor(tagLength), line, tagLength, record);
}

}  // namespace quarvel
