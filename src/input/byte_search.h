// Searches and comparisons of the short texts a line is made of (tags, values), inline: on
// texts of a few dozen bytes a library call costs more than the work it does. The searches
// over every byte (FindChar, FindText, FindEitherText, SameBytes) are in byte_kernels.h.
#pragma once

#include <string_view>

#include "input/byte_kernels.h"

namespace quarvel {

// Index of the first "</" in text at or after from, or npos.
inline std::size_t FindEndTag(std::string_view text, std::size_t from) {
  for (std::size_t at = FindChar(text, '<', from); at != std::string_view::npos;
       at = FindChar(text, '<', at + 1)) {
    if (at + 1 < text.size() && text[at + 1] == '/') return at;
  }
  return std::string_view::npos;
}

// text begins with prefix.
inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameBytes(text.data(), prefix.data(), prefix.size());
}

}  // namespace quarvel
