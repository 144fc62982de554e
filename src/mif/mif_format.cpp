#include "mif/mif_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "input/byte_kernels.h"

namespace quarvel {

namespace {
constexpr std::string_view kDataLine = "DATA";
}  // namespace

void WriteMifHeader(OutputFile& mif, std::span<const ColumnDeclaration> columns,
                    std::string_view charset) {
  mif.WriteLine("version 300");
  mif.WriteLine("Charset \"" + std::string(charset) + "\"");
  mif.WriteLine("Delimiter \",\"");
  mif.WriteLine("CoordSys Earth Projection 8, 79, \"m\", -2, 49, 0.9996012717, 400000, -100000");
  mif.WriteLine("Columns " + std::to_string(columns.size()));
  std::string line;
  for (const ColumnDeclaration& column : columns) {
    line.assign("  ");
    line.append(column.name);
    line.push_back(' ');
    line.append(column.type);
    mif.WriteLine(line);
  }
  mif.WriteLine(kDataLine);
  mif.WriteLine("");
}

std::string MifHeaderEnd() { return std::string(kDataLine).append(kLineEnd).append(kLineEnd); }

namespace {

// Rounds the decimal digit string digits (no point; the value is digits * 10^exponent)
// to `decimals` places, half away from zero, and appends it in fixed notation.
void AppendRoundedDecimal(std::string& out, bool negative, std::string_view digits, int exponent,
                          int decimals) {
  // Place the digits on a fixed grid: integer part and exactly `decimals` decimals, plus one
  // guard digit that decides the rounding.
  const int pointPos = static_cast<int>(digits.size()) + exponent;  // digits before the point
  const int intDigits = pointPos > 0 ? pointPos : 0;
  std::string grid(static_cast<std::size_t>(intDigits + decimals + 1), '0');
  for (int i = 0; i < static_cast<int>(digits.size()); ++i) {
    const int gridIndex = intDigits - pointPos + i;  // position relative to grid start
    if (gridIndex >= 0 && gridIndex < static_cast<int>(grid.size())) {
      grid[static_cast<std::size_t>(gridIndex)] = digits[static_cast<std::size_t>(i)];
    }
  }
  const bool roundUp = grid.back() >= '5';
  grid.pop_back();
  if (roundUp) {
    int i = static_cast<int>(grid.size()) - 1;
    while (i >= 0 && grid[static_cast<std::size_t>(i)] == '9')
      grid[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
      ++grid[static_cast<std::size_t>(i)];
    } else {
      grid.insert(grid.begin(), '1');
    }
  }
  std::size_t intLength = grid.size() - static_cast<std::size_t>(decimals);
  // Strip leading zeros of the integer part, keeping at least one digit.
  std::size_t firstDigit = 0;
  while (firstDigit + 1 < intLength && grid[firstDigit] == '0') ++firstDigit;
  const bool isZero = grid.find_first_not_of('0') == std::string::npos;
  if (negative && !isZero) out.push_back('-');
  if (intLength == 0) {
    out.push_back('0');
  } else {
    out.append(grid, firstDigit, intLength - firstDigit);
  }
  if (decimals > 0) {
    out.push_back('.');
    out.append(grid, intLength, static_cast<std::size_t>(decimals));
  }
}

}  // namespace

namespace {

constexpr std::array<double, 7> kPowersOfTen = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
// Below this, a whole number of units of the last decimal has at most fifteen digits.
constexpr double kFifteenDigits = 1e15;

// The value as a whole number of units of the last decimal place, when the decimal text
// with those places reads back as the value itself. Decimals of fifteen significant digits
// or fewer read back as distinct doubles, so the value's shortest text is then that decimal
// (without its trailing zeros) and rounds to itself: the same text as the general path.
bool ExactUnits(double value, int decimals, std::int64_t& units) {
  if (decimals < 0 || decimals >= static_cast<int>(kPowersOfTen.size())) return false;
  const double scale = kPowersOfTen[static_cast<std::size_t>(decimals)];
  const double scaled = value * scale;
  if (!(std::fabs(scaled) < kFifteenDigits)) return false;
  units = std::llround(scaled);
  // Both sides are exact doubles (a whole number under 2^53, a power of ten): the quotient is
  // the correctly rounded reading of the decimal, as from_chars would give it.
  return static_cast<double>(units) / scale == value;
}

// The longest text WriteUnits gives: a sign, fifteen digits or a zero and the decimals, and
// the point.
constexpr std::size_t kLongestUnits = 1 + 16 + kPowersOfTen.size() + 1;

// Writes units as a decimal with decimals places at at and returns its end.
char* WriteUnits(char* at, std::int64_t units, int decimals) {
  if (units < 0) *at++ = '-';
  const auto places = static_cast<std::size_t>(decimals);
  // The digits with zeros ahead of them, so that at least one stands before the point.
  std::array<char, 24 + kPowersOfTen.size()> padded;
  padded.fill('0');
  char* const digits = padded.data() + places + 1;
  const char* end =
      std::to_chars(digits, padded.data() + padded.size(), units < 0 ? -units : units).ptr;
  const auto length = static_cast<std::size_t>(end - digits);
  const char* first = length > places ? digits : end - places - 1;
  const auto whole = static_cast<std::size_t>(end - first) - places;
  std::memcpy(at, first, whole);
  at += whole;
  if (places > 0) {
    *at++ = '.';
    std::memcpy(at, first + whole, places);
    at += places;
  }
  return at;
}

void AppendUnits(std::string& out, std::int64_t units, int decimals) {
  std::array<char, kLongestUnits> text;
  const char* end = WriteUnits(text.data(), units, decimals);
  out.append(text.data(), static_cast<std::size_t>(end - text.data()));
}

}  // namespace

void AppendFixed(std::string& out, double value, int decimals) {
  std::int64_t units = 0;
  if (ExactUnits(value, decimals, units)) {
    AppendUnits(out, units, decimals);
    return;
  }
  AppendFixedFromShortest(out, value, decimals);
}

void AppendFixedFromShortest(std::string& out, double value, int decimals) {
  if (!std::isfinite(value)) {
    // Every number written was read or computed finite; NAN or INF would be read by no one.
    throw std::invalid_argument("a number that is not finite cannot be written");
  }
  // Shortest round-trip text in scientific form: d.ddde±x.
  std::array<char, 64> text{};
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific);
  std::string_view sci(text.data(), static_cast<std::size_t>(result.ptr - text.data()));
  bool negative = false;
  if (!sci.empty() && sci.front() == '-') {
    negative = true;
    sci.remove_prefix(1);
  }
  const std::size_t ePos = sci.find('e');
  int exponent = 0;
  std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                  exponent);
  std::string digits;
  for (char c : sci.substr(0, ePos)) {
    if (c != '.') digits.push_back(c);
  }
  // value = 0.digits... scaled: digits d1d2d3 with exponent e means d1.d2d3 * 10^e.
  const int digitExponent = exponent - static_cast<int>(digits.size()) + 1;
  AppendRoundedDecimal(out, negative, digits, digitExponent, decimals);
}

void AppendVertex(std::string& out, std::string_view tuple) {
  const std::size_t comma = tuple.find(',');
  if (comma == std::string_view::npos) {
    out.append(tuple);
    return;
  }
  out.append(tuple.substr(0, comma));
  out.push_back(' ');
  out.append(tuple.substr(comma + 1));
}

void WriteNoObject(OutputFile& mif) { mif.WriteLine(kNoObject); }

void WritePointObject(OutputFile& mif, std::string_view point, std::string_view symbolClause,
                      bool emptyLineAfter, std::string& line) {
  if (point.empty()) {
    WriteNoObject(mif);
    return;
  }
  line.assign(kPointStart).append(point);
  mif.WriteLine(line);
  mif.WriteLine(symbolClause);
  if (emptyLineAfter) mif.WriteLine("");
}

namespace {

template <typename WriteVertices>
void WritePline(OutputFile& mif, std::int64_t vertexCount, std::string_view penClause,
                WriteVertices writeVertices) {
  if (vertexCount < 2) {
    WriteNoObject(mif);
    return;
  }
  mif.WriteLine(std::string(kPlineStart) + std::to_string(vertexCount));
  writeVertices();
  mif.WriteLine(penClause);
}

}  // namespace

void WritePlineObject(OutputFile& mif, std::int64_t vertexCount, std::string_view vertexLines,
                      std::string_view penClause) {
  WritePline(mif, vertexCount, penClause, [&] { mif.Write(vertexLines); });
}

void WritePlineObject(OutputFile& mif, std::int64_t vertexCount, OutputFile& vertexLines,
                      std::string_view penClause) {
  WritePline(mif, vertexCount, penClause, [&] { vertexLines.CopyContentTo(mif); });
}

namespace {

template <typename WriteOuter>
void WriteRegion(OutputFile& mif, std::int64_t outerCount, std::int64_t holeCount,
                 std::string_view holeLines, std::string_view brushClause,
                 std::string_view penClause, WriteOuter writeOuter) {
  if (outerCount == 0) {
    WriteNoObject(mif);
    return;
  }
  mif.WriteLine(std::string(kRegionStart) + std::to_string(holeCount + 1));
  mif.WriteLine(std::to_string(outerCount));
  writeOuter();
  mif.Write(holeLines);
  mif.WriteLine(brushClause);
  mif.WriteLine(penClause);
}

// A MIF string between double quotes: an inner double quote or backslash is escaped with a
// backslash, as MIF readers expect; a bare inner quote would end the string early.
void AppendMifString(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace

void WriteRegionObject(OutputFile& mif, std::int64_t outerCount, std::string_view outerLines,
                       std::int64_t holeCount, std::string_view holeLines,
                       std::string_view brushClause, std::string_view penClause) {
  WriteRegion(mif, outerCount, holeCount, holeLines, brushClause, penClause,
              [&] { mif.Write(outerLines); });
}

void WriteRegionObject(OutputFile& mif, std::int64_t outerCount, OutputFile& outerLines,
                       std::int64_t holeCount, std::string_view holeLines,
                       std::string_view brushClause, std::string_view penClause) {
  WriteRegion(mif, outerCount, holeCount, holeLines, brushClause, penClause,
              [&] { outerLines.CopyContentTo(mif); });
}

void WriteTextObject(OutputFile& mif, std::string_view text, const TextBox& box,
                     std::string_view fontClause, double angle, std::string& line) {
  // The line carries a blank after the word, as MapInfo writes it.
  mif.WriteLine(std::string(kTextStart) + ' ');
  line.clear();
  AppendMifString(line, text);
  mif.WriteLine(line);
  line.clear();
  for (double corner : {box.x1, box.y1, box.x2, box.y2}) {
    if (!line.empty()) line.push_back(' ');
    AppendFixed(line, corner, 3);
  }
  mif.WriteLine(line);
  mif.WriteLine(fontClause);
  line.assign("Angle ");
  AppendFixed(line, angle, 1);
  mif.WriteLine(line);
}

void MidRow::Grow(std::size_t bytes) {
  buffer_.resize(std::max(buffer_.size() * 2, used_ + bytes));
}

MidRow& MidRow::QuotedText(std::string_view value) {
  // A value whose every byte is a quote doubles, with its own quotes around it.
  char* const start = Room(2 * value.size() + 2);
  char* at = start;
  *at++ = '"';
  for (char c : value) {
    if (c == '"') *at++ = '"';
    *at++ = c;
  }
  *at++ = '"';
  used_ += static_cast<std::size_t>(at - start) + 1;
  return *this;
}

MidRow& MidRow::Fixed(double value, int decimals) {
  std::int64_t units = 0;
  if (ExactUnits(value, decimals, units)) {
    char* at = Room(kLongestUnits);
    used_ = static_cast<std::size_t>(WriteUnits(at, units, decimals) - buffer_.data());
    return *this;
  }
  std::string text;
  AppendFixedFromShortest(text, value, decimals);
  return Raw(text);
}

}  // namespace quarvel
