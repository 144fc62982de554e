// What every MIF/MID layer pair shares: the header preamble with its column declarations,
// the number patterns, and the MID row with its quoting rule.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "mif/output_file.h"

namespace quarvel {

struct ColumnSpec {
  std::string_view name;
  std::string_view type;  // as MapInfo names it: "char (16)", "integer", "date", ...
};

// The complete header of a .mif file, up to "DATA" and the empty line that follows it.
void WriteMifHeader(OutputFile& mif, std::span<const ColumnSpec> columns);

// Appends value with exactly `decimals` decimals (the patterns "0.0" to "0.000000"): the
// shortest decimal text that reads back as the same double is rounded half away from zero;
// a result that rounds to zero carries no minus sign.
void AppendFixed(std::string& out, double value, int decimals);

// Appends the GML coordinate tuple "x,y" as the MIF vertex text "x y": the first comma
// becomes one blank, every other byte stays as it is.
void AppendVertex(std::string& out, std::string_view tuple);

// One attribute row of a .mid file, built in a reused buffer.
class MidRow {
 public:
  explicit MidRow(std::string& buffer) : buffer_(buffer) { buffer_.clear(); }

  // A char value: bare, or in double quotes with inner quotes doubled when it holds a
  // comma or a double quote (a bare comma would split the row for every reader).
  MidRow& Text(std::string_view value);
  MidRow& Integer(std::int64_t value);
  MidRow& Fixed(double value, int decimals);
  // A value written exactly as given (dates, numbers kept as GML text).
  MidRow& Raw(std::string_view value);

  void WriteTo(OutputFile& mid) const { mid.WriteLine(buffer_); }

 private:
  void Separate();
  std::string& buffer_;
  bool first_ = true;
};

}  // namespace quarvel
