// Searches and comparisons of the short texts a line is made of (tags, values), inline: on
// texts of a few dozen bytes a library call costs more than the work it does.
#pragma once

#include <algorithm>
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

// Index of the first needle (two bytes or more) in text at or after from, or npos. Sixteen
// places are tested at a time for the needle's first and last bytes together, which are
// seldom both there by chance, so the search runs at memory speed even where the first byte
// is common (a "<" on every line).
inline std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from = 0) {
  const std::size_t size = text.size();
  const std::size_t length = needle.size();
  if (length < 2 || from > size || size - from < length) {
    return length == 0 ? from : (length == 1 ? text.find(needle, from) : std::string_view::npos);
  }
  const char* data = text.data();
  const std::size_t last = size - length;  // the last place the needle can start
  std::size_t i = from;
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i first = _mm_set1_epi8(needle.front());
  const __m128i final = _mm_set1_epi8(needle.back());
  for (; i + 16 <= last + 1; i += 16) {
    const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + length - 1));
    auto candidates = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, final))));
    while (candidates != 0) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(candidates));
      if (SameBytes(data + at + 1, needle.data() + 1, length - 2)) return at;
      candidates &= candidates - 1;
    }
  }
#endif
  for (; i <= last; ++i) {
    if (data[i] == needle.front() && data[i + length - 1] == needle.back() &&
        SameBytes(data + i + 1, needle.data() + 1, length - 2)) {
      return i;
    }
  }
  return std::string_view::npos;
}

// The first of two needles (two bytes or more each, with the same first byte) in text at or
// after from: its index, and in second whether it is the second needle; npos when neither is
// there. One pass over the bytes finds both: a feature's member end and its version tags.
inline std::size_t FindEitherText(std::string_view text, std::string_view first,
                                  std::string_view second, std::size_t from, bool& isSecond) {
  const std::size_t size = text.size();
  const char* data = text.data();
  const std::size_t longest = std::max(first.size(), second.size());
  auto matches = [&](std::size_t at, std::string_view needle) {
    return at + needle.size() <= size && data[at + needle.size() - 1] == needle.back() &&
           SameBytes(data + at + 1, needle.data() + 1, needle.size() - 2);
  };
  std::size_t i = from;
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i head = _mm_set1_epi8(first.front());
  const __m128i firstTail = _mm_set1_epi8(first.back());
  const __m128i secondTail = _mm_set1_epi8(second.back());
  for (; size >= longest && i + 16 + longest - 1 <= size; i += 16) {
    const __m128i heads =
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)), head);
    const __m128i firstEnds = _mm_cmpeq_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + first.size() - 1)), firstTail);
    const __m128i secondEnds = _mm_cmpeq_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + second.size() - 1)),
        secondTail);
    auto candidates = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(heads, _mm_or_si128(firstEnds, secondEnds))));
    while (candidates != 0) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(candidates));
      if (matches(at, first)) {
        isSecond = false;
        return at;
      }
      if (matches(at, second)) {
        isSecond = true;
        return at;
      }
      candidates &= candidates - 1;
    }
  }
#endif
  for (; i < size; ++i) {
    if (data[i] != first.front()) continue;
    if (matches(i, first)) {
      isSecond = false;
      return i;
    }
    if (matches(i, second)) {
      isSecond = true;
      return i;
    }
  }
  return std::string_view::npos;
}

// text begins with prefix.
inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameBytes(text.data(), prefix.data(), prefix.size());
}

}  // namespace quarvel
