// Searches and comparisons of the short texts a line is made of (tags, values), inline: on
// texts of a few dozen bytes a library call costs more than the work it does.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace quarvel {

// Index of the first c in text at or after from, or npos.
inline std::size_t FindChar(std::string_view text, char c, std::size_t from = 0) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t i = from;
#if defined(__SSE2__) || defined(_M_X64)
  if (size >= 16) {
    const __m128i wanted = _mm_set1_epi8(c);
    while (i < size) {
      // The last block ends with the text, overlapping the one before it.
      const std::size_t at = i + 16 <= size ? i : size - 16;
      unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)), wanted)));
      hits &= ~0U << (i - at);
      if (hits != 0) return at + static_cast<std::size_t>(std::countr_zero(hits));
      i = at + 16;
    }
    return std::string_view::npos;
  }
#endif
  for (; i < size; ++i) {
    if (data[i] == c) return i;
  }
  return std::string_view::npos;
}

// Index of the first "</" in text at or after from, or npos.
inline std::size_t FindEndTag(std::string_view text, std::size_t from) {
  for (std::size_t at = FindChar(text, '<', from); at != std::string_view::npos;
       at = FindChar(text, '<', at + 1)) {
    if (at + 1 < text.size() && text[at + 1] == '/') return at;
  }
  return std::string_view::npos;
}

// The first size bytes of a and b are equal; compared eight at a time.
inline bool SameBytes(const char* a, const char* b, std::size_t size) {
  if (size < 8) {
    for (std::size_t i = 0; i < size; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  std::uint64_t x;
  std::uint64_t y;
  for (std::size_t i = 0; i + 8 < size; i += 8) {
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  // The last eight bytes, overlapping those compared before.
  std::memcpy(&x, a + size - 8, 8);
  std::memcpy(&y, b + size - 8, 8);
  return x == y;
}

// text begins with prefix.
inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameBytes(text.data(), prefix.data(), prefix.size());
}

}  // namespace quarvel
