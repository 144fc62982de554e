#include "engine/element_reader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#include "engine/character_entities.h"
#include "input/conversion_error.h"
#include "mif/charset.h"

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
  // Nearly every value is a few plain digits, which cannot overflow: read without the general
  // path's sign and range handling.
  constexpr std::size_t kSafeDigits = 9;
  if (!text.empty() && text.size() <= kSafeDigits) {
    std::int32_t plain = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
      const auto digit = static_cast<unsigned>(text[i] - '0');
      if (digit > 9) break;
      plain = plain * 10 + static_cast<std::int32_t>(digit);
    }
    if (i == text.size()) return plain;
  }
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

namespace {

// from_chars reports a magnitude too small for a double as out of range, like one too large;
// the small one is read as 0. It is small when its exponent is negative, or, without an
// exponent, when its integer digits are all zeros.
bool IsUnderflow(std::string_view digits) {
  const std::size_t exponent = digits.find_first_of("eE");
  if (exponent != std::string_view::npos) {
    return exponent + 1 < digits.size() && digits[exponent + 1] == '-';
  }
  const std::string_view integer = digits.substr(digits.front() == '-' ? 1 : 0);
  return integer.substr(0, integer.find('.')).find_first_not_of('0') == std::string_view::npos;
}

}  // namespace

double ParseReal(std::string_view text, std::string_view element) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double value = 0.0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc::result_out_of_range && IsUnderflow(digits)) {
    value = 0.0;
    error = std::errc{};
  }
  // "nan", "inf" and "infinity" are no numbers of a MasterMap file, and NAN or INF in a MID
  // file is read by no one.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
      (digits.front() == '-' && text.front() == '+') || !std::isfinite(value)) {
    throw ConversionError("'" + std::string(text) + "' is not a number (" +
                          std::string(ElementName(element)) + ")");
  }
  return value;
}

namespace {

// AssignDate, told whether text holds an "&".
void AssignDateOf(std::string& target, std::string_view text, bool entity) {
  if (entity) {
    // Decoded first, so that no "-" is taken out of an entity's name.
    AssignDecoded(target, text);
    std::erase(target, '-');
    return;
  }
  // The usual date, "YYYY-MM-DD", in three moves rather than a byte loop.
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    char digits[8];
    std::memcpy(digits, text.data(), 4);
    std::memcpy(digits + 4, text.data() + 5, 2);
    std::memcpy(digits + 6, text.data() + 8, 2);
    if (!HasEitherChar(std::string_view(digits, sizeof digits), '-', '-')) {
      target.assign(digits, sizeof digits);
      return;
    }
  }
  // Copied whole, then closed up over its "-" in place: growing the string by resize would
  // fill it first, which costs more than the copy on a value of ten bytes.
  target.assign(text);
  char* out = target.data();
  for (char c : text) {
    *out = c;
    out += c != '-' ? 1 : 0;
  }
  target.resize(static_cast<std::size_t>(out - target.data()));
}

}  // namespace

void AssignDate(std::string& target, std::string_view text) {
  AssignDateOf(target, text, FindChar(text, '&') != std::string_view::npos);
}

ElementRuleSet::ElementRuleSet(std::initializer_list<ElementRule> rules) {
  for (const ElementRule& rule : rules) {
    if (rule.tag.size() < 2 || rule.tag[0] != '<' || rule.tag[1] == '/') {
      throw std::logic_error("an element rule's tag must be an opening tag");
    }
    Rule resolved{rule.tag, rule.kind};
    if (const auto* text = std::get_if<std::string FeatureFields::*>(&rule.field)) {
      resolved.text = *text;
    } else if (const auto* integer = std::get_if<std::int32_t FeatureFields::*>(&rule.field)) {
      resolved.integer = *integer;
    } else {
      resolved.real = std::get<double FeatureFields::*>(rule.field);
    }
    const bool fits = rule.kind == ValueKind::Text || rule.kind == ValueKind::Date
                          ? resolved.text != nullptr
                      : rule.kind == ValueKind::Integer ? resolved.integer != nullptr
                                                        : resolved.real != nullptr;
    if (!fits) throw std::logic_error("an element rule's field does not suit its kind");
    rules_.push_back(resolved);
  }
  Group();
}

ElementRuleSet::ElementRuleSet(const ElementRuleSet& first, const ElementRuleSet& second)
    : rules_(first.rules_) {
  rules_.insert(rules_.end(), second.rules_.begin(), second.rules_.end());
  Group();
}

void ElementRuleSet::Group() {
  for (std::size_t length = 0; length < kMaxLength; ++length) {
    ranges_[length].first = static_cast<std::uint16_t>(grouped_.size());
    for (const Rule& rule : rules_) {
      if (rule.tag.back() != '>' || rule.tag.size() >= kMaxLength) anyLength_ = true;
      if (rule.tag.size() == length) grouped_.push_back(rule);
    }
    ranges_[length].count = static_cast<std::uint16_t>(grouped_.size() - ranges_[length].first);
  }
}

namespace {

// A value found by an element test, with what its copy needs to know of it.
struct ElementValueText {
  std::string_view text;
  bool entity = false;
  bool nonAscii = false;
};

void ApplyRule(const ElementRuleSet::Rule& rule, const ElementValueText& value,
               FeatureFields& record) {
  switch (rule.kind) {
    case ValueKind::Text:
      if (value.entity) {
        AssignDecoded(record.*rule.text, value.text);
      } else {
        (record.*rule.text).assign(value.text);
      }
      record.nonAsciiText |= value.nonAscii;
      break;
    case ValueKind::Date:
      AssignDateOf(record.*rule.text, value.text, value.entity);
      record.nonAsciiText |= value.nonAscii;
      break;
    case ValueKind::Integer:
      record.*rule.integer = ParseInteger(value.text, rule.tag);
      break;
    case ValueKind::Real:
      record.*rule.real = ParseReal(value.text, rule.tag);
      break;
  }
}

}  // namespace

// An opening tag holds one ">", at its end: only the rules whose tag is as long as the line's
// own opening tag need the full test. The value of a tag that matched is read in one pass
// that also tells the copy whether it holds an entity or a byte beyond ASCII; a rule whose
// tag leaves room for attributes searches by itself.
void ApplyMatchingRules(const ElementRuleSet& rules, std::string_view line, FeatureFields& record) {
  const std::size_t tagLength = FindChar(line, '>') + 1;  // 0: no opening tag
  if (tagLength == 0) return;
  for (const ElementRuleSet::Rule& rule : rules.RulesFor(tagLength)) {
    ElementValueText value;
    if (rule.tag.size() == tagLength) {
      // As long as the line's tag, which ends with ">": this tag is it, or not the line's.
      if (!SameBytes(line.data(), rule.tag.data(), tagLength)) continue;
      const ElementValueShape shape = ScanElementValue(line, tagLength);
      if (shape.end != std::string_view::npos) {
        value = {line.substr(tagLength, shape.end - tagLength), shape.entity, shape.nonAscii};
      }
    } else {
      if (rule.tag.back() == '>' || !ElementValue(line, rule.tag, value.text)) continue;
      value.entity = FindChar(value.text, '&') != std::string_view::npos;
      value.nonAscii = HasNonAscii(value.text);
    }
    ApplyRule(rule, value, record);
  }
}

}  // namespace quarvel
