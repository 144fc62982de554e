// The small text rules every reader of the input's lines applies: blanks trimmed, and a
// 1-based slice compared where a tag must stand at a fixed position.
#pragma once

#include <cstddef>
#include <string_view>

#include "input/byte_kernels.h"

namespace quarvel {

// Removes the leading characters of code 32 or less.
inline std::string_view TrimLeft(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && static_cast<unsigned char>(line[i]) <= 32) ++i;
  return line.substr(i);
}

// Removes the trailing characters of code 32 or less.
inline std::string_view TrimRight(std::string_view line) {
  std::size_t n = line.size();
  while (n > 0 && static_cast<unsigned char>(line[n - 1]) <= 32) --n;
  return line.substr(0, n);
}

// The 1-based slice of line starting at start, length characters long; shorter (and then
// matching nothing of that length) when the line ends first.
// Compared inline: the scanner asks it of every line between features, where a library call
// costs more than the comparison of a tag.
inline bool SliceEquals(std::string_view line, std::size_t start, std::string_view text) {
  return line.size() >= start - 1 + text.size() &&
         SameBytes(line.data() + start - 1, text.data(), text.size());
}

}  // namespace quarvel
