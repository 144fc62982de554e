// The searches that run over every byte of the input, each in one place: a vector kernel
// (SSE2, on every x86-64) beside its scalar twin, the plain name choosing the vector one where
// it is built. The twins give the same answer on the same bytes (tests/input/
// byte_kernels_test.cpp); the scalar one is what other machines run, and the vector one's
// tail. All inline: they run at hundreds of MB/s on lines of a few dozen bytes, where a call
// costs more than the work.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#define QUARVEL_SSE2_KERNELS 1
#include <emmintrin.h>
#endif

namespace quarvel {

#ifdef QUARVEL_SSE2_KERNELS
inline constexpr bool kVectorKernels = true;
#else
inline constexpr bool kVectorKernels = false;
#endif

// ---- Line ends ------------------------------------------------------------------------------

// First CR or LF in [begin, end), or end. Eight bytes at a time in a 64-bit word, rather than
// through a library search per line end character.
inline const char* FindLineEndScalar(const char* begin, const char* end) {
  const char* p = begin;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t lf = word ^ (kOnes * '\n');
      const std::uint64_t cr = word ^ (kOnes * '\r');
      // The lowest high bit set marks the first byte that was zero in lf or cr.
      const std::uint64_t hits = (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHighs;
      if (hits != 0) return p + (std::countr_zero(hits) >> 3);
      p += 8;
    }
  }
  for (; p != end; ++p) {
    if (*p == '\n' || *p == '\r') return p;
  }
  return end;
}

// Bit i set when byte i of the 64 at p is a CR or an LF.
inline std::uint64_t LineEndMask64Scalar(const char* p) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < 64; ++i) {
    if (p[i] == '\n' || p[i] == '\r') mask |= std::uint64_t{1} << i;
  }
  return mask;
}

// The CRs and LFs among size bytes, added to lf and cr.
inline void CountLineEndsScalar(const char* data, std::size_t size, std::int64_t& lf,
                                std::int64_t& cr) {
  for (std::size_t i = 0; i < size; ++i) {
    lf += data[i] == '\n';
    cr += data[i] == '\r';
  }
}

#ifdef QUARVEL_SSE2_KERNELS
inline const char* FindLineEndSse2(const char* begin, const char* end) {
  const char* p = begin;
  const __m128i lfBytes = _mm_set1_epi8('\n');
  const __m128i crBytes = _mm_set1_epi8('\r');
  while (end - p >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int hits = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(block, lfBytes), _mm_cmpeq_epi8(block, crBytes)));
    if (hits != 0) return p + std::countr_zero(static_cast<unsigned>(hits));
    p += 16;
  }
  return FindLineEndScalar(p, end);
}

inline std::uint64_t LineEndMask64Sse2(const char* p) {
  const __m128i lfBytes = _mm_set1_epi8('\n');
  const __m128i crBytes = _mm_set1_epi8('\r');
  std::uint64_t mask = 0;
  for (std::size_t part = 0; part < 4; ++part) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    const auto hits = static_cast<std::uint16_t>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(block, lfBytes), _mm_cmpeq_epi8(block, crBytes))));
    mask |= static_cast<std::uint64_t>(hits) << (16 * part);
  }
  return mask;
}

// Sixteen bytes at a time into byte-wide counters, summed before they can overflow.
inline void CountLineEndsSse2(const char* data, std::size_t size, std::int64_t& lf,
                              std::int64_t& cr) {
  std::size_t i = 0;
  const __m128i lfBytes = _mm_set1_epi8('\n');
  const __m128i crBytes = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  auto total = [](__m128i counts) {
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    return static_cast<std::int64_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<std::int64_t>(_mm_extract_epi16(sums, 4));
  };
  while (size - i >= 16) {
    const std::size_t blocks = std::min<std::size_t>((size - i) / 16, 255);
    __m128i lfCounts = zero;
    __m128i crCounts = zero;
    for (std::size_t block = 0; block < blocks; ++block, i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      lfCounts = _mm_sub_epi8(lfCounts, _mm_cmpeq_epi8(bytes, lfBytes));
      crCounts = _mm_sub_epi8(crCounts, _mm_cmpeq_epi8(bytes, crBytes));
    }
    lf += total(lfCounts);
    cr += total(crCounts);
  }
  CountLineEndsScalar(data + i, size - i, lf, cr);
}
#endif

inline const char* FindLineEnd(const char* begin, const char* end) {
#ifdef QUARVEL_SSE2_KERNELS
  return FindLineEndSse2(begin, end);
#else
  return FindLineEndScalar(begin, end);
#endif
}

inline std::uint64_t LineEndMask64(const char* p) {
#ifdef QUARVEL_SSE2_KERNELS
  return LineEndMask64Sse2(p);
#else
  return LineEndMask64Scalar(p);
#endif
}

inline void CountLineEnds(const char* data, std::size_t size, std::int64_t& lf, std::int64_t& cr) {
#ifdef QUARVEL_SSE2_KERNELS
  CountLineEndsSse2(data, size, lf, cr);
#else
  CountLineEndsScalar(data, size, lf, cr);
#endif
}

// ---- Coordinate tuples ----------------------------------------------------------------------

// Blank, tab, CR or LF, tested as one bit of a mask: this runs for every byte of coordinates.
inline bool IsTupleSeparator(char c) {
  constexpr std::uint64_t kSeparators = (std::uint64_t{1} << ' ') | (std::uint64_t{1} << '\t') |
                                        (std::uint64_t{1} << '\r') | (std::uint64_t{1} << '\n');
  const auto code = static_cast<unsigned char>(c);
  return code <= ' ' && ((kSeparators >> code) & 1) != 0;
}

// The end of the tuple that starts at p (its first separator, or end), and in comma its first
// comma (nullptr when it has none). comma is left as it is when set on entry (the vector twin
// hands its tail over that way).
inline const char* ScanTupleScalar(const char* p, const char* end, const char*& comma) {
  for (; p != end && !IsTupleSeparator(*p); ++p) {
    if (*p == ',' && comma == nullptr) comma = p;
  }
  return p;
}

// A tuple is copied in one 32-byte move when that many bytes can be read (the room written
// into always has that many): a library call per tuple of about twenty bytes costs more.
inline constexpr std::size_t kTupleCopy = 32;

inline void CopyTupleScalar(char* to, const char* from, std::size_t length, const char*) {
  std::memcpy(to, from, length);
}

#ifdef QUARVEL_SSE2_KERNELS
inline const char* ScanTupleSse2(const char* p, const char* end, const char*& comma) {
  const __m128i blanks = _mm_set1_epi8(' ');
  const __m128i tabs = _mm_set1_epi8('\t');
  const __m128i crs = _mm_set1_epi8('\r');
  const __m128i lfs = _mm_set1_epi8('\n');
  const __m128i commas = _mm_set1_epi8(',');
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i separators =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, blanks), _mm_cmpeq_epi8(bytes, tabs)),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, crs), _mm_cmpeq_epi8(bytes, lfs)));
    const auto stops = static_cast<unsigned>(_mm_movemask_epi8(separators));
    // Commas before the first separator belong to the tuple.
    auto commaBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, commas)));
    if (stops != 0) commaBits &= (1U << std::countr_zero(stops)) - 1;
    if (comma == nullptr && commaBits != 0) comma = p + std::countr_zero(commaBits);
    if (stops != 0) return p + std::countr_zero(stops);
  }
  return ScanTupleScalar(p, end, comma);
}

inline void CopyTupleSse2(char* to, const char* from, std::size_t length, const char* end) {
  if (length <= kTupleCopy && end - from >= static_cast<std::ptrdiff_t>(kTupleCopy)) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), high);
    return;
  }
  std::memcpy(to, from, length);
}
#endif

inline const char* ScanTuple(const char* p, const char* end, const char*& comma) {
  comma = nullptr;
#ifdef QUARVEL_SSE2_KERNELS
  return ScanTupleSse2(p, end, comma);
#else
  return ScanTupleScalar(p, end, comma);
#endif
}

// Copies the length bytes of a tuple at from (the input ends at end) to to, which has room
// for kTupleCopy bytes at least.
inline void CopyTuple(char* to, const char* from, std::size_t length, const char* end) {
#ifdef QUARVEL_SSE2_KERNELS
  CopyTupleSse2(to, from, length, end);
#else
  CopyTupleScalar(to, from, length, end);
#endif
}

// ---- Bytes and tags -------------------------------------------------------------------------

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

// Index of the first c in text at or after from, or npos.
inline std::size_t FindCharScalar(std::string_view text, char c, std::size_t from = 0) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == c) return i;
  }
  return std::string_view::npos;
}

namespace kernel_detail {

// FindText for the needles a vector search has no use for (shorter than two bytes) and the
// texts too short for the needle; false when the search is to be made.
inline bool TrivialFindText(std::string_view text, std::string_view needle, std::size_t from,
                            std::size_t& found) {
  const std::size_t length = needle.size();
  if (length >= 2 && from <= text.size() && text.size() - from >= length) return false;
  found = length == 0 ? from : (length == 1 ? text.find(needle, from) : std::string_view::npos);
  return true;
}

// The needle (two bytes or more) at each place from i to last, one at a time.
inline std::size_t FindTextFrom(const char* data, std::size_t i, std::size_t last,
                                std::string_view needle) {
  const std::size_t length = needle.size();
  for (; i <= last; ++i) {
    if (data[i] == needle.front() && data[i + length - 1] == needle.back() &&
        SameBytes(data + i + 1, needle.data() + 1, length - 2)) {
      return i;
    }
  }
  return std::string_view::npos;
}

// needle (two bytes or more) stands at at, wholly within size bytes.
inline bool TextAt(const char* data, std::size_t size, std::size_t at, std::string_view needle) {
  return at + needle.size() <= size && data[at + needle.size() - 1] == needle.back() &&
         SameBytes(data + at + 1, needle.data() + 1, needle.size() - 2);
}

// FindEitherText's places from i on, one at a time.
inline std::size_t FindEitherTextFrom(std::string_view text, std::string_view first,
                                      std::string_view second, std::size_t i, bool& isSecond) {
  const char* data = text.data();
  const std::size_t size = text.size();
  for (; i < size; ++i) {
    if (data[i] != first.front()) continue;
    if (TextAt(data, size, i, first)) {
      isSecond = false;
      return i;
    }
    if (TextAt(data, size, i, second)) {
      isSecond = true;
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace kernel_detail

// Index of the first needle (two bytes or more) in text at or after from, or npos.
inline std::size_t FindTextScalar(std::string_view text, std::string_view needle,
                                  std::size_t from = 0) {
  std::size_t found;
  if (kernel_detail::TrivialFindText(text, needle, from, found)) return found;
  return kernel_detail::FindTextFrom(text.data(), from, text.size() - needle.size(), needle);
}

// The first of two needles (two bytes or more each, with the same first byte) in text at or
// after from: its index, and in isSecond whether it is the second needle; npos when neither
// is there.
inline std::size_t FindEitherTextScalar(std::string_view text, std::string_view first,
                                        std::string_view second, std::size_t from, bool& isSecond) {
  return kernel_detail::FindEitherTextFrom(text, first, second, from, isSecond);
}

#ifdef QUARVEL_SSE2_KERNELS
inline std::size_t FindCharSse2(std::string_view text, char c, std::size_t from = 0) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t i = from;
  if (size < 16) return FindCharScalar(text, c, from);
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

// Sixteen places are tested at a time for the needle's first and last bytes together, which
// are seldom both there by chance, so the search runs at memory speed even where the first
// byte is common (a "<" on every line).
inline std::size_t FindTextSse2(std::string_view text, std::string_view needle,
                                std::size_t from = 0) {
  std::size_t found;
  if (kernel_detail::TrivialFindText(text, needle, from, found)) return found;
  const char* data = text.data();
  const std::size_t length = needle.size();
  const std::size_t last = text.size() - length;  // the last place the needle can start
  std::size_t i = from;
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
  return kernel_detail::FindTextFrom(data, i, last, needle);
}

// One pass over the bytes finds both needles: a feature's member end and its version tags.
inline std::size_t FindEitherTextSse2(std::string_view text, std::string_view first,
                                      std::string_view second, std::size_t from, bool& isSecond) {
  const std::size_t size = text.size();
  const char* data = text.data();
  const std::size_t longest = std::max(first.size(), second.size());
  std::size_t i = from;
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
      if (kernel_detail::TextAt(data, size, at, first)) {
        isSecond = false;
        return at;
      }
      if (kernel_detail::TextAt(data, size, at, second)) {
        isSecond = true;
        return at;
      }
      candidates &= candidates - 1;
    }
  }
  return kernel_detail::FindEitherTextFrom(text, first, second, i, isSecond);
}
#endif

inline std::size_t FindChar(std::string_view text, char c, std::size_t from = 0) {
#ifdef QUARVEL_SSE2_KERNELS
  return FindCharSse2(text, c, from);
#else
  return FindCharScalar(text, c, from);
#endif
}

inline std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from = 0) {
#ifdef QUARVEL_SSE2_KERNELS
  return FindTextSse2(text, needle, from);
#else
  return FindTextScalar(text, needle, from);
#endif
}

inline std::size_t FindEitherText(std::string_view text, std::string_view first,
                                  std::string_view second, std::size_t from, bool& isSecond) {
#ifdef QUARVEL_SSE2_KERNELS
  return FindEitherTextSse2(text, first, second, from, isSecond);
#else
  return FindEitherTextScalar(text, first, second, from, isSecond);
#endif
}

}  // namespace quarvel
