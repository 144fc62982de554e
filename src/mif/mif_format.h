// What every MIF/MID layer pair shares: the header preamble with its column declarations,
// the number patterns, and the MID row with its quoting rule.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "input/byte_kernels.h"
#include "mif/output_file.h"

namespace quarvel {

// The kinds of object a .mif holds here; None is kNoObject, which stands in for any of them.
enum class MifObject : std::uint8_t { Region, Pline, Point, Text, None };

// How the first line of each kind of object begins, as it is written and as it is read back
// (kNoObject, below, stands alone).
inline constexpr std::string_view kRegionStart = "Region ";
inline constexpr std::string_view kPlineStart = "Pline ";
inline constexpr std::string_view kPointStart = "Point ";
inline constexpr std::string_view kTextStart = "Text";

struct ColumnDeclaration {
  std::string_view name;
  std::string_view type;  // as MapInfo names it: "char (16)", "integer", "date", ...
};

// The complete header of a .mif file, up to "DATA" and the empty line that follows it;
// charset as MIF names it ("WindowsLatin1", "UTF-8").
void WriteMifHeader(OutputFile& mif, std::span<const ColumnDeclaration> columns,
                    std::string_view charset);

// The bytes that end a header WriteMifHeader wrote: the "DATA" line and the empty line.
std::string MifHeaderEnd();

// Appends value with exactly `decimals` decimals (the patterns "0.0" to "0.000000"): the
// shortest decimal text that reads back as the same double is rounded half away from zero;
// a result that rounds to zero carries no minus sign.
void AppendFixed(std::string& out, double value, int decimals);
// AppendFixed by the general path alone: the shortest text, then its rounding. AppendFixed
// takes it only for a value that is not already a decimal with that many places.
void AppendFixedFromShortest(std::string& out, double value, int decimals);

// Appends the GML coordinate tuple "x,y" as the MIF vertex text "x y": the first comma
// becomes one blank, every other byte stays as it is.
void AppendVertex(std::string& out, std::string_view tuple);

// The object of a feature that gives no usable coordinates: a point without its pair, a
// polyline of fewer than two vertices, a region without an outer vertex. "Pline 0" or an empty
// "Point " stops GDAL reading the layer and MapInfo rejects the file, while "none" keeps the
// layer readable and its objects paired with their rows.
inline constexpr std::string_view kNoObject = "none";

// kNoObject in place of an object.
void WriteNoObject(OutputFile& mif);

// "Point " and the point text, then the symbol clause (and an empty line where the layer has
// one); kNoObject alone when the point text is empty. line is scratch room.
void WritePointObject(OutputFile& mif, std::string_view point, std::string_view symbolClause,
                      bool emptyLineAfter, std::string& line);

// "Pline " and the vertex count, the vertex lines (each ended by CR LF) and the pen clause;
// kNoObject alone for fewer than two vertices.
void WritePlineObject(OutputFile& mif, std::int64_t vertexCount, std::string_view vertexLines,
                      std::string_view penClause);
// The same with the vertex lines taken from what a spill file holds.
void WritePlineObject(OutputFile& mif, std::int64_t vertexCount, OutputFile& vertexLines,
                      std::string_view penClause);

// "Region " and the ring count, then the outer ring (its vertex count and lines), the holes
// as holeLines holds them (each its vertex count and vertex lines), the brush and the pen
// clause; kNoObject alone when the outer ring has no vertex.
void WriteRegionObject(OutputFile& mif, std::int64_t outerCount, std::string_view outerLines,
                       std::int64_t holeCount, std::string_view holeLines,
                       std::string_view brushClause, std::string_view penClause);
// The same with the outer ring's vertex lines taken from what a spill file holds.
void WriteRegionObject(OutputFile& mif, std::int64_t outerCount, OutputFile& outerLines,
                       std::int64_t holeCount, std::string_view holeLines,
                       std::string_view brushClause, std::string_view penClause);

// The two corners of a MIF text box: (x1, y1) is the top left corner of the rotated text,
// (x2, y2) lies the box's width to the right of it and its height below, unrotated.
struct TextBox {
  double x1 = 0.0;
  double y1 = 0.0;
  double x2 = 0.0;
  double y2 = 0.0;
};

// "Text " (with its blank, as MapInfo writes it), the string in double quotes (an inner double
// quote or backslash escaped with a backslash), the box's corners to 3 decimals, the font
// clause and the angle in degrees to 1 decimal. line is scratch room.
void WriteTextObject(OutputFile& mif, std::string_view text, const TextBox& box,
                     std::string_view fontClause, double angle, std::string& line);

// One attribute row of a .mid file, built in a reused buffer. The buffer's size is the room
// the rows are written into, not the row: it grows only for a row longer than any before, so
// a value is copied straight into place without a library call to grow a string for each.
class MidRow {
 public:
  explicit MidRow(std::string& buffer) : buffer_(buffer) {}

  // A char value: bare, or in double quotes with inner quotes doubled when it holds a
  // comma or a double quote (a bare comma would split the row for every reader).
  MidRow& Text(std::string_view value) {
    if (HasEitherChar(value, ',', '"')) [[unlikely]] {
      return QuotedText(value);
    }
    return Raw(value);
  }
  MidRow& Integer(std::int64_t value) {
    // The longest a 64-bit number's text can be, with its sign.
    constexpr std::size_t kLongest = 20;
    char* at = Room(kLongest);
    used_ = static_cast<std::size_t>(std::to_chars(at, at + kLongest, value).ptr - buffer_.data());
    return *this;
  }
  MidRow& Fixed(double value, int decimals);
  // A value written exactly as given (dates, numbers kept as GML text).
  MidRow& Raw(std::string_view value) {
    char* at = Room(value.size());
    if (!value.empty()) std::memcpy(at, value.data(), value.size());
    used_ += value.size() + 1;
    return *this;
  }

  // The row written so far, without its line end.
  std::string_view View() const {
    // Every value is written behind a comma, the first one's left out here.
    return used_ == 0 ? std::string_view{} : std::string_view(buffer_.data() + 1, used_ - 1);
  }
  void WriteTo(OutputFile& mid) const { mid.WriteLine(View()); }

 private:
  // Writes the comma that goes before a value and returns where the value's bytes go, with
  // room for bytes of them; used_ is left before the comma.
  char* Room(std::size_t bytes) {
    if (buffer_.size() - used_ < bytes + 1) [[unlikely]] {
      Grow(bytes + 1);
    }
    char* at = buffer_.data() + used_;
    *at = ',';
    return at + 1;
  }
  void Grow(std::size_t bytes);
  MidRow& QuotedText(std::string_view value);

  std::string& buffer_;
  std::size_t used_ = 0;
};

}  // namespace quarvel
