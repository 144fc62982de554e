/*
 * Turns MIF text into a MifLayer in one forward pass. ReadMif takes the header first, then splits
 * each line into a keyword and its rest and looks the keyword up in two tables, style clauses
 * before object kinds. The object readers and ReadMif share one Lines, so a reader that meets a
 * line it cannot use hands it back for the main loop to judge afresh. Style clauses change the
 * object stored last, so their place after it in the file matters. Failures come back as false or
 * an empty optional and end as counts in the layer.
 */
#include "mif_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <fstream>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace drawmap {
namespace {

std::string_view Trim(std::string_view text) {
  // Through unsigned char, bytes above 127 compare as large values and stay; as negative chars
  // they would count as blank and be cut from non-ASCII text.
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The words are views into text, so the string behind it must outlive them unchanged. Runs of
// blanks give no empty words, and blank text gives an empty list.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  while (true) {
    text = Trim(text);
    if (text.empty()) return words;
    const auto end = std::min(text.find_first_of(" \t"), text.size());
    words.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
}

template <typename Number>
std::optional<Number> Parse(std::string_view text) {
  text = Trim(text);
  // from_chars accepts neither leading blanks nor a plus sign, so both are removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12" parses as a long, while "12a" and "1.5" do not.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Lines of the object section, with one line of look-ahead given back by the parsers.
class Lines {
 public:
  explicit Lines(std::istream& in) : in_(in) {}

  bool Next(std::string& line) {
    // A line given back comes before the stream, and it already had its carriage return removed
    // when first read.
    if (back_) {
      line = std::move(*back_);
      back_.reset();
      return true;
    }
    if (!std::getline(in_, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  // There is room for one line only; a second call before Next replaces the first line.
  void GiveBack(std::string line) { back_ = std::move(line); }

 private:
  std::istream& in_;
  std::optional<std::string> back_;
};

// Numbers from the following lines until count pairs are read; a line that is not all
// numbers ends the object as unreadable and is given back for the next object.
bool ReadPairs(Lines& lines, std::size_t count, std::vector<MapPoint>& points) {
  std::vector<double> values;
  std::string line;
  // Values are gathered across lines, so a pair may be split between two of them. Blank lines add
  // nothing, and a count of 0 reads no line at all.
  while (values.size() < 2 * count) {
    if (!lines.Next(line)) return false;
    const auto words = Words(line);
    std::vector<double> lineValues;
    for (const auto word : words) {
      const auto value = Parse<double>(word);
      if (!value) {
        lines.GiveBack(line);
        return false;
      }
      lineValues.push_back(*value);
    }
    values.insert(values.end(), lineValues.begin(), lineValues.end());
  }
  // Surplus numbers on the last line are dropped. With count 2 and the lines "1 2 3" and "4 5",
  // the points are (1,2) and (3,4), and the 5 is left out.
  for (std::size_t i = 0; i + 1 < values.size() && points.size() < count; i += 2) {
    points.push_back({values[i], values[i + 1]});
  }
  return true;
}

// A count that stands after the keyword or, when the keyword is alone, on the next line.
std::optional<std::size_t> ReadCount(Lines& lines, std::string_view rest) {
  if (Trim(rest).empty()) {
    std::string line;
    if (!lines.Next(line)) return std::nullopt;
    const auto count = Parse<std::size_t>(line);
    // The line may be the next object's keyword, so it goes back rather than being lost with this
    // object.
    if (!count) lines.GiveBack(line);
    return count;
  }
  return Parse<std::size_t>(rest);
}

bool ReadSections(Lines& lines, std::size_t sections, MapObject& object) {
  for (std::size_t i = 0; i < sections; ++i) {
    // The empty rest makes ReadCount take each section's point count from a line of its own.
    const auto count = ReadCount(lines, "");
    if (!count) return false;
    // The part is added before its points are read, so a failure leaves a partial object; ReadMif
    // discards it.
    object.parts.emplace_back();
    if (!ReadPairs(lines, *count, object.parts.back())) return false;
  }
  return true;
}

bool ReadRegion(Lines& lines, std::string_view rest, MapObject& object) {
  object.kind = ObjectKind::Region;
  const auto rings = ReadCount(lines, rest);
  return rings && ReadSections(lines, *rings, object);
}

// "Pline n", "Pline" with n on the next line, or "Pline Multiple k" and k sections.
bool ReadPline(Lines& lines, std::string_view rest, MapObject& object) {
  object.kind = ObjectKind::Pline;
  const auto words = Words(rest);
  if (!words.empty() && Lower(words.front()) == "multiple") {
    // "Multiple 3" passes "3" on; "Multiple" alone passes an empty text, which sends ReadCount to
    // the next line.
    const auto sections = ReadCount(lines, words.size() > 1 ? words[1] : "");
    return sections && ReadSections(lines, *sections, object);
  }
  const auto count = ReadCount(lines, rest);
  if (!count) return false;
  object.parts.emplace_back();
  return ReadPairs(lines, *count, object.parts.back());
}

// Succeeds only when every word is a number and there are exactly as many as expected, so callers
// may index the result without checking.
std::optional<std::vector<double>> Numbers(std::string_view text, std::size_t expected) {
  std::vector<double> values;
  for (const auto word : Words(text)) {
    const auto value = Parse<double>(word);
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  if (values.size() != expected) return std::nullopt;
  return values;
}

// A two-point line is stored as a Pline with one part, so it needs no kind of its own. The unnamed
// Lines parameter is there to fit the ObjectReader signature.
bool ReadLine(Lines&, std::string_view rest, MapObject& object) {
  object.kind = ObjectKind::Pline;
  const auto values = Numbers(rest, 4);
  if (!values) return false;
  object.parts.push_back({{(*values)[0], (*values)[1]}, {(*values)[2], (*values)[3]}});
  return true;
}

bool ReadPoint(Lines&, std::string_view rest, MapObject& object) {
  object.kind = ObjectKind::Point;
  const auto values = Numbers(rest, 2);
  if (!values) return false;
  object.parts.push_back({{(*values)[0], (*values)[1]}});
  return true;
}

// "Text", the quoted string (on the keyword's line or the next), then the box corners (after
// the string on its line, or on the next).
bool ReadText(Lines& lines, std::string_view rest, MapObject& object) {
  object.kind = ObjectKind::Text;
  std::string line(Trim(rest));
  if (line.empty() && !lines.Next(line)) return false;
  // The first and last quotes bound the string, so quotes inside it are kept as they stand. For
  // "Pier 4" followed by 1 2 3 4, open is 0 and close is 7, giving six characters of text and the
  // four numbers as corners.
  const auto open = line.find('"');
  const auto close = line.rfind('"');
  if (open == std::string::npos || close == open) {
    lines.GiveBack(line);
    return false;
  }
  object.text = line.substr(open + 1, close - open - 1);
  std::string corners = line.substr(close + 1);
  if (Trim(corners).empty() && !lines.Next(corners)) return false;
  const auto values = Numbers(corners, 4);
  if (!values) {
    // When the corners were sought on the next line, that line may start another object, so it is
    // handed back.
    lines.GiveBack(corners);
    return false;
  }
  object.corner1 = {(*values)[0], (*values)[1]};
  object.corner2 = {(*values)[2], (*values)[3]};
  return true;
}

using ObjectReader = bool (*)(Lines&, std::string_view, MapObject&);
// Keywords must be lower case, because Split lowers the word that Find compares with them.
struct ObjectEntry {
  std::string_view keyword;
  ObjectReader read;
};
constexpr std::array kObjectReaders = {
    ObjectEntry{"region", ReadRegion}, ObjectEntry{"pline", ReadPline},
    ObjectEntry{"line", ReadLine},     ObjectEntry{"point", ReadPoint},
    ObjectEntry{"text", ReadText},
};

// The values between a clause's parentheses, split at commas outside double quotes, each
// trimmed and unquoted.
std::vector<std::string> Arguments(std::string_view rest) {
  const auto open = rest.find('(');
  // Searching from the end lets a quoted name contain a closing parenthesis.
  const auto close = rest.rfind(')');
  std::vector<std::string> values;
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return values;
  }
  std::string current;
  bool quoted = false;
  for (const char c : rest.substr(open + 1, close - open - 1)) {
    if (c == '"') {
      // Quotes only switch the state and are not copied. ("A, B",0,12,255) therefore gives four
      // values, the first being A, B with its comma.
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      values.emplace_back(Trim(current));
      current.clear();
    } else {
      current += c;
    }
  }
  // The last value has no comma after it, so it is added here. Empty parentheses thus give one
  // empty value, not none.
  values.emplace_back(Trim(current));
  return values;
}

// Indexes values without a bounds check, so each caller tests the size first, in the same
// condition. On failure out may already hold the earlier numbers.
bool Integers(const std::vector<std::string>& values, std::size_t first, std::size_t count,
              std::vector<long>& out) {
  for (std::size_t i = first; i < first + count; ++i) {
    const auto value = Parse<long>(values[i]);
    if (!value) return false;
    out.push_back(*value);
  }
  return true;
}

bool ApplyPen(std::string_view rest, MapObject& object) {
  const auto values = Arguments(rest);
  std::vector<long> n;
  if (values.size() != 3 || !Integers(values, 0, 3, n)) return false;
  object.pen = {static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<Colour>(n[2])};
  return true;
}

bool ApplyBrush(std::string_view rest, MapObject& object) {
  const auto values = Arguments(rest);
  std::vector<long> n;
  if ((values.size() != 2 && values.size() != 3) || !Integers(values, 0, values.size(), n)) {
    return false;
  }
  object.brush.pattern = static_cast<int>(n[0]);
  object.brush.fore = static_cast<Colour>(n[1]);
  // Two values mean no background: (2,255) sets transparentBack, while (2,255,0) clears it and
  // stores 0 as back.
  object.brush.transparentBack = n.size() == 2;
  if (n.size() == 3) object.brush.back = static_cast<Colour>(n[2]);
  return true;
}

// Symbol (shape,colour,size), the MapInfo 3.0 form, or
// Symbol (shape,colour,size,font,style,rotation), a font symbol.
bool ApplySymbol(std::string_view rest, MapObject& object) {
  const auto values = Arguments(rest);
  std::vector<long> n;
  if ((values.size() != 3 && values.size() != 6) || !Integers(values, 0, 3, n)) return false;
  // Built apart and assigned at the end, so a bad style or rotation leaves the object's symbol as
  // it was, and a three-value form keeps no font from an earlier clause.
  SymbolStyle symbol;
  symbol.shape = static_cast<int>(n[0]);
  symbol.colour = static_cast<Colour>(n[1]);
  symbol.size = static_cast<int>(n[2]);
  if (values.size() == 6) {
    const auto style = Parse<long>(values[4]);
    const auto rotation = Parse<double>(values[5]);
    if (!style || !rotation) return false;
    symbol.font = values[3];
    symbol.fontStyle = static_cast<int>(*style);
    symbol.rotation = *rotation;
  }
  object.symbol = symbol;
  return true;
}

// Font ("name",style,size,colour) with an optional background colour.
bool ApplyFont(std::string_view rest, MapObject& object) {
  const auto values = Arguments(rest);
  std::vector<long> n;
  // The name at index 0 is skipped, so n[i] comes from values[i + 1]; five values give four
  // numbers, the last being the background.
  if ((values.size() != 4 && values.size() != 5) || !Integers(values, 1, values.size() - 1, n)) {
    return false;
  }
  object.font.name = values[0];
  object.font.style = static_cast<int>(n[0]);
  object.font.size = static_cast<int>(n[1]);
  object.font.colour = static_cast<Colour>(n[2]);
  if (n.size() == 4) object.font.back = static_cast<Colour>(n[3]);
  return true;
}

bool ApplyAngle(std::string_view rest, MapObject& object) {
  const auto angle = Parse<double>(rest);
  if (angle) object.angle = *angle;
  return angle.has_value();
}

bool ApplyJustify(std::string_view rest, MapObject& object) {
  // The lowered copy makes the match case-blind; any other word leaves the object's justification
  // alone and is reported as a bad clause.
  const std::string word = Lower(Trim(rest));
  constexpr std::array<std::pair<std::string_view, Justify>, 3> kJustify = {
      {{"left", Justify::Left}, {"center", Justify::Center}, {"right", Justify::Right}}};
  for (const auto& [name, justify] : kJustify) {
    if (word == name) {
      object.justify = justify;
      return true;
    }
  }
  return false;
}

// Returning true keeps these clauses out of the badClauses count.
bool Ignore(std::string_view, MapObject&) { return true; }

using ClauseReader = bool (*)(std::string_view, MapObject&);
struct ClauseEntry {
  std::string_view keyword;
  ClauseReader apply;
};
// Clauses that draw no differently here (smoothing, a region's centre, text spacing and
// label lines) are read and left.
constexpr std::array kClauseReaders = {
    ClauseEntry{"pen", ApplyPen},       ClauseEntry{"brush", ApplyBrush},
    ClauseEntry{"symbol", ApplySymbol}, ClauseEntry{"font", ApplyFont},
    ClauseEntry{"angle", ApplyAngle},   ClauseEntry{"justify", ApplyJustify},
    ClauseEntry{"smooth", Ignore},      ClauseEntry{"center", Ignore},
    ClauseEntry{"spacing", Ignore},     ClauseEntry{"linespacing", Ignore},
    ClauseEntry{"label", Ignore},
};

// Serves both tables, as each entry type has a keyword member. The result points into the table,
// or is null when no entry matches exactly.
template <typename Table>
auto Find(const Table& table, std::string_view keyword) -> decltype(&table[0]) {
  for (const auto& entry : table) {
    if (entry.keyword == keyword) return &entry;
  }
  return nullptr;
}

// Reads the header up to its "DATA" line, keeping its character set; false when the file
// has no "DATA" line.
bool ReadHeader(Lines& lines, std::string& charset) {
  std::string line;
  while (lines.Next(line)) {
    const std::string lower = Lower(Trim(line));
    // The whole line must match, so a column definition that merely starts with "data" does not
    // end the header. Lines is then left at the first line of the object section.
    if (lower == "data") return true;
    if (lower.starts_with("charset")) {
      const auto open = line.find('"');
      const auto close = line.rfind('"');
      if (open != std::string::npos && close > open) {
        // Cut from the original line, not the lowered copy, to keep the name's letter case.
        charset = line.substr(open + 1, close - open - 1);
      }
    }
  }
  return false;
}

struct Keyword {
  std::string word;  // lower case
  // A view into the line given to Split, valid only while that string is unchanged.
  std::string_view rest;
};

Keyword Split(std::string_view line) {
  line = Trim(line);
  // Stopping at a parenthesis too lets "Pen(1,2,0)" split into "pen" and "(1,2,0)"; the
  // parenthesis stays in rest, where Arguments looks for it.
  const auto end = std::min(line.find_first_of(" \t("), line.size());
  return {Lower(line.substr(0, end)), line.substr(end)};
}

// A line that begins with no keyword at all is counted apart, not by its first word.
std::string SkipKey(const std::string& word) {
  const bool keyword =
      std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
  return keyword ? word : "other lines";
}

}  // namespace

MifLayer ReadMif(std::istream& in) {
  MifLayer layer;
  Lines lines(in);
  // Without a "DATA" line the layer comes back with no objects, though the character set may be
  // filled in.
  if (!ReadHeader(lines, layer.charset)) return layer;
  // The object the style clauses that follow belong to; none after an object not drawn.
  MapObject* current = nullptr;
  std::string line;
  while (lines.Next(line)) {
    const auto [word, rest] = Split(line);
    // Blank lines and those starting with a number are passed over uncounted, so the coordinates
    // left behind by a skipped object do not swell the counts.
    if (word.empty() || Parse<double>(word)) continue;
    if (const auto* clause = Find(kClauseReaders, word)) {
      // Clauses after an object that was not stored are dropped without being applied or counted
      // as bad.
      if (current != nullptr && !clause->apply(rest, *current)) ++layer.badClauses;
      continue;
    }
    // Cleared before the object is read, so that if it is skipped, its style clauses cannot
    // restyle the object before it.
    current = nullptr;
    if (word == "none") {
      ++layer.emptyObjects;
      continue;
    }
    const auto* reader = Find(kObjectReaders, word);
    MapObject object;
    // An unknown kind and an unreadable object are counted alike, under the keyword.
    if (reader == nullptr || !reader->read(lines, rest, object)) {
      ++layer.skipped[SkipKey(word)];
      continue;
    }
    layer.objects.push_back(std::move(object));
    // Taken again after each push_back, since growth of the vector can move the objects and leave
    // an older pointer dangling.
    current = &layer.objects.back();
  }
  return layer;
}

bool ReadMifFile(const std::string& path, MifLayer& layer) {
  // Binary mode leaves carriage returns in on every platform; Lines removes them.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // The layer is replaced whole once the file opens, and is untouched when it does not. True says
  // only that it opened, not that objects were found.
  layer = ReadMif(in);
  return true;
}

long CountMidRows(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return -1;
  // A newline at the very end adds no row: "a\nb\n" and "a\nb" both give 2. Blank lines in between
  // do count.
  long rows = 0;
  std::string line;
  while (std::getline(in, line)) ++rows;
  return rows;
}

}  // namespace drawmap
