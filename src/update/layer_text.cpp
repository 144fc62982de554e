#include "update/layer_text.h"

#include <array>
#include <charconv>
#include <cstring>

#include "input/byte_kernels.h"
#include "input/byte_search.h"
#include "mif/mif_format.h"

namespace quarvel {
namespace {

// How an object's first line tells its kind, and how many structural lines follow it.
struct ObjectStart {
  std::string_view prefix;
  MifObject kind;
};

constexpr std::array kObjectStarts = {
    ObjectStart{kRegionStart, MifObject::Region}, ObjectStart{kPlineStart, MifObject::Pline},
    ObjectStart{kPointStart, MifObject::Point},   ObjectStart{kTextStart, MifObject::Text},
    ObjectStart{kNoObject, MifObject::None},
};

// The line at pos without its line end, and where the next begins; nothing when the text
// holds no complete line there.
struct Line {
  std::string_view text;
  std::size_t next = 0;
};

std::optional<Line> LineAt(std::string_view text, std::size_t pos, bool atEnd) {
  if (pos >= text.size()) return std::nullopt;
  const std::size_t newline = FindChar(text, '\n', pos);
  if (newline == std::string_view::npos) {
    if (!atEnd) return std::nullopt;
    return Line{text.substr(pos), text.size()};
  }
  return Line{WithoutCarriageReturn(text.substr(pos, newline - pos)), newline + 1};
}

std::optional<MifObject> KindOf(std::string_view line) {
  // Most lines are style lines ("Pen (", "Brush (", ...): the first byte turns them away.
  if (line.empty()) return std::nullopt;
  const char first = line.front();
  if (first != 'R' && first != 'P' && first != 'T' && first != 'n') return std::nullopt;
  for (const ObjectStart& start : kObjectStarts) {
    if (!line.starts_with(start.prefix)) continue;
    // "Text" and "none" stand alone on their line ("Text" may carry a blank).
    const std::string_view rest = line.substr(start.prefix.size());
    if (start.kind == MifObject::None && !rest.empty()) return std::nullopt;
    if (start.kind == MifObject::Text && rest.find_first_not_of(' ') != std::string_view::npos) {
      return std::nullopt;
    }
    return start.kind;
  }
  return std::nullopt;
}

std::optional<std::int64_t> CountOf(std::string_view text) {
  std::int64_t count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc{} || end != text.data() + text.size() || count < 0) return std::nullopt;
  return count;
}

// Skips count lines from pos; nothing when the text ends first. Only the file's last line may
// lack its line end.
std::optional<std::size_t> SkipLines(std::string_view text, std::size_t pos, std::int64_t count,
                                     bool atEnd) {
  if (count <= 0) return pos;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  auto left = static_cast<std::uint64_t>(count);
  const char* const after = SkipLineFeeds(begin + pos, end, left);
  if (left == 0) return static_cast<std::size_t>(after - begin);
  if (left == 1 && atEnd && after < end) return text.size();
  return std::nullopt;
}

}  // namespace

ObjectEnd FindObjectEnd(std::string_view text, bool atEnd) {
  constexpr ObjectEnd kNeedMore{ObjectScan::NeedMore};
  constexpr ObjectEnd kDamaged{ObjectScan::Damaged};
  const std::optional<Line> first = LineAt(text, 0, atEnd);
  if (!first) return atEnd ? kDamaged : kNeedMore;
  const std::optional<MifObject> kind = KindOf(first->text);
  if (!kind) return kDamaged;
  std::size_t pos = first->next;
  std::optional<std::size_t> skipped = pos;
  switch (*kind) {
    case MifObject::Region: {
      const std::optional<std::int64_t> rings = CountOf(first->text.substr(7));
      if (!rings) return kDamaged;
      for (std::int64_t ring = 0; ring < *rings && skipped; ++ring) {
        const std::optional<Line> count = LineAt(text, *skipped, atEnd);
        if (!count) return atEnd ? kDamaged : kNeedMore;
        const std::optional<std::int64_t> vertices = CountOf(count->text);
        if (!vertices) return kDamaged;
        skipped = SkipLines(text, count->next, *vertices, atEnd);
      }
      break;
    }
    case MifObject::Pline: {
      const std::optional<std::int64_t> vertices = CountOf(first->text.substr(6));
      if (!vertices) return kDamaged;
      skipped = SkipLines(text, pos, *vertices, atEnd);
      break;
    }
    case MifObject::Text:  // the string, then the box
      skipped = SkipLines(text, pos, 2, atEnd);
      break;
    case MifObject::Point:
    case MifObject::None:
      break;
  }
  if (!skipped) return atEnd ? kDamaged : kNeedMore;
  // The style lines (pen, brush, symbol, font, angle, an empty line) run to the next object.
  pos = *skipped;
  while (pos < text.size()) {
    const std::optional<Line> line = LineAt(text, pos, atEnd);
    if (!line) return kNeedMore;
    if (KindOf(line->text)) break;
    pos = line->next;
  }
  if (pos >= text.size() && !atEnd) return kNeedMore;
  return {ObjectScan::Complete, pos};
}

bool ReadRowKey(std::string_view row, RowKey& key) {
  key.toid.clear();
  std::size_t pos = 0;
  if (!row.empty() && row.front() == '"') {
    // Quoted: inner quotes doubled.
    for (pos = 1;; ++pos) {
      if (pos >= row.size()) return false;
      if (row[pos] != '"') {
        key.toid.push_back(row[pos]);
      } else if (pos + 1 < row.size() && row[pos + 1] == '"') {
        key.toid.push_back('"');
        ++pos;
      } else {
        ++pos;
        break;
      }
    }
  } else {
    pos = FindChar(row, ',');
    if (pos == std::string_view::npos) return false;
    key.toid.assign(row.substr(0, pos));
  }
  if (pos >= row.size() || row[pos] != ',') return false;
  const char* begin = row.data() + pos + 1;
  const char* end = row.data() + row.size();
  const auto [stop, error] = std::from_chars(begin, end, key.version);
  return error == std::errc{} && (stop == end || *stop == ',' || *stop == '\r');
}

}  // namespace quarvel
