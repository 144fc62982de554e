// Reading back a layer pair this program wrote: where each MIF object ends, and the TOID
// and version at the head of each MID row. Objects are told apart by their structure (ring
// and vertex counts), never by what a vertex line holds, so that no coordinate text can be
// taken for the start of another object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel {

enum class ObjectScan {
  Complete,  // the object ends at end
  NeedMore,  // the text stops before the object's end is known
  Damaged,   // the text is not an object as written here
};

struct ObjectEnd {
  ObjectScan scan;
  std::size_t end = 0;  // past the object's last line (Complete only)
};

// line without the CR of a CR LF line end: the layer files and the run's own lists are written
// with CR LF, and read back by lines split at the LF.
inline std::string_view WithoutCarriageReturn(std::string_view line) {
  return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

// The next line of in, without its line end (LF or CR LF); false at the end.
inline bool ReadLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  line.resize(WithoutCarriageReturn(line).size());
  return true;
}

// Where the object that begins text ends: after its structural lines and the style lines
// that follow them, at the next line that begins an object. atEnd: text runs to the end of
// the file, so that the last object ends there.
ObjectEnd FindObjectEnd(std::string_view text, bool atEnd);

// The TOID and version of a MID row ("TOID,Version,..."); the TOID with its quotes removed
// when it was quoted. Nothing when the row does not begin so.
struct RowKey {
  std::string toid;
  std::int32_t version = 0;
};
bool ReadRowKey(std::string_view row, RowKey& key);

}  // namespace quarvel
