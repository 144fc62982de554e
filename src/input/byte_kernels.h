// The searches that run over every byte of the input, each written once over Bytes16<Isa>
// (byte_vector.h) and run, by default, on the machine's own instruction set (NativeIsa); the
// tests run every instruction set built on the same bytes (tests/input/
// byte_kernels_test.cpp). The bytes short of a whole block are looked at one at a time. All
// inline: they run at hundreds of MB/s on lines of a few dozen bytes, where a call costs
// more than the work.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "input/byte_vector.h"

// A kernel run once for each of hundreds of thousands of short lines, where the call and its
// setup cost as much as the work: the compiler is asked to inline it even where it would not.
#if defined(__GNUC__)
#define QUARVEL_KERNEL_INLINE [[gnu::always_inline]] inline
#else
#define QUARVEL_KERNEL_INLINE inline
#endif

namespace quarvel {

// ---- Line ends ------------------------------------------------------------------------------

inline bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

namespace kernel_detail {

template <typename Isa>
Bytes16<Isa> LineEndsIn(Bytes16<Isa> bytes) {
  using Bytes = Bytes16<Isa>;
  return (bytes == Bytes::Repeat('\n')) | (bytes == Bytes::Repeat('\r'));
}

}  // namespace kernel_detail

// First CR or LF in [begin, end), or end.
template <typename Isa = NativeIsa>
const char* FindLineEnd(const char* begin, const char* end) {
  const char* p = begin;
  for (; end - p >= 16; p += 16) {
    const unsigned hits = kernel_detail::LineEndsIn(Bytes16<Isa>::Load(p)).BitMask();
    if (hits != 0) return p + std::countr_zero(hits);
  }
  for (; p != end; ++p) {
    if (IsLineEnd(*p)) return p;
  }
  return end;
}

// Bit i set when byte i of the 64 at p is a CR or an LF.
template <typename Isa = NativeIsa>
std::uint64_t LineEndMask64(const char* p) {
  std::uint64_t mask = 0;
  for (std::size_t part = 0; part < 4; ++part) {
    const unsigned hits = kernel_detail::LineEndsIn(Bytes16<Isa>::Load(p + 16 * part)).BitMask();
    mask |= static_cast<std::uint64_t>(hits) << (16 * part);
  }
  return mask;
}

// Bit i set when byte i of the 64 at p is an LF.
template <typename Isa = NativeIsa>
std::uint64_t LineFeedMask64(const char* p) {
  using Bytes = Bytes16<Isa>;
  std::uint64_t mask = 0;
  for (std::size_t part = 0; part < 4; ++part) {
    const unsigned hits = (Bytes::Load(p + 16 * part) == Bytes::Repeat('\n')).BitMask();
    mask |= static_cast<std::uint64_t>(hits) << (16 * part);
  }
  return mask;
}

// Passes count LFs from begin and returns where the line after the last one passed begins
// (begin when none is), count lessened by those passed: 0 when [begin, end) held enough.
// Lines of a known count are skipped 64 bytes a time: a MIF object's vertex lines are some
// twenty bytes each, and a search called for every one of them costs more than the bytes.
template <typename Isa = NativeIsa>
const char* SkipLineFeeds(const char* begin, const char* end, std::uint64_t& count) {
  const char* lineStart = begin;
  const char* p = begin;
  // Each LF is passed by clearing its bit: a block holds three or so, and counting them at
  // once would call the library's population count on a machine built for without one.
  for (; count > 0 && end - p >= 64; p += 64) {
    for (std::uint64_t feeds = LineFeedMask64<Isa>(p); feeds != 0; feeds &= feeds - 1) {
      lineStart = p + std::countr_zero(feeds) + 1;
      if (--count == 0) return lineStart;
    }
  }
  for (; count > 0 && p != end; ++p) {
    if (*p == '\n') {
      lineStart = p + 1;
      --count;
    }
  }
  return lineStart;
}

// The CRs and LFs among size bytes, added to lf and cr. Sixteen bytes at a time into
// byte-wide counters (a match is all ones, so subtracting it adds one), summed before they
// can overflow.
template <typename Isa = NativeIsa>
void CountLineEnds(const char* data, std::size_t size, std::int64_t& lf, std::int64_t& cr) {
  using Bytes = Bytes16<Isa>;
  std::size_t i = 0;
  const Bytes lfBytes = Bytes::Repeat('\n');
  const Bytes crBytes = Bytes::Repeat('\r');
  while (size - i >= 16) {
    const std::size_t blocks = std::min<std::size_t>((size - i) / 16, 255);
    Bytes lfCounts = Bytes::Zero();
    Bytes crCounts = Bytes::Zero();
    for (std::size_t block = 0; block < blocks; ++block, i += 16) {
      const Bytes bytes = Bytes::Load(data + i);
      lfCounts = lfCounts - (bytes == lfBytes);
      crCounts = crCounts - (bytes == crBytes);
    }
    lf += static_cast<std::int64_t>(lfCounts.Sum());
    cr += static_cast<std::int64_t>(crCounts.Sum());
  }
  for (; i < size; ++i) {
    lf += data[i] == '\n';
    cr += data[i] == '\r';
  }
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
// comma (nullptr when it has none).
template <typename Isa = NativeIsa>
QUARVEL_KERNEL_INLINE const char* ScanTuple(const char* p, const char* end, const char*& comma) {
  using Bytes = Bytes16<Isa>;
  comma = nullptr;
  for (; end - p >= 16; p += 16) {
    const Bytes bytes = Bytes::Load(p);
    const unsigned stops = ((bytes == Bytes::Repeat(' ')) | (bytes == Bytes::Repeat('\t')) |
                            kernel_detail::LineEndsIn(bytes))
                               .BitMask();
    // Commas before the first separator belong to the tuple.
    unsigned commaBits = (bytes == Bytes::Repeat(',')).BitMask();
    if (stops != 0) commaBits &= (1U << std::countr_zero(stops)) - 1;
    if (comma == nullptr && commaBits != 0) comma = p + std::countr_zero(commaBits);
    if (stops != 0) return p + std::countr_zero(stops);
  }
  for (; p != end && !IsTupleSeparator(*p); ++p) {
    if (*p == ',' && comma == nullptr) comma = p;
  }
  return p;
}

// A tuple is copied in one 32-byte move when that many bytes can be read (the room written
// into always has that many): a library call per tuple of about twenty bytes costs more.
inline constexpr std::size_t kTupleCopy = 32;

// Copies the length bytes of a tuple at from (the input ends at end) to to, which has room
// for kTupleCopy bytes at least.
template <typename Isa = NativeIsa>
void CopyTuple(char* to, const char* from, std::size_t length, const char* end) {
  using Bytes = Bytes16<Isa>;
  if (length <= kTupleCopy && end - from >= static_cast<std::ptrdiff_t>(kTupleCopy)) {
    const Bytes low = Bytes::Load(from);
    const Bytes high = Bytes::Load(from + 16);
    low.Store(to);
    high.Store(to + 16);
    return;
  }
  std::memcpy(to, from, length);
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

namespace kernel_detail {

// One of the eight bytes at p is a or b: a word has a zero byte exactly when subtracting one
// from each byte sets a top bit that was clear (the lowest zero byte always does).
inline bool WordHasEither(const char* p, char a, char b) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(a));
  const std::uint64_t y = word ^ (kOnes * static_cast<unsigned char>(b));
  return ((((x - kOnes) & ~x) | ((y - kOnes) & ~y)) & kHighs) != 0;
}

}  // namespace kernel_detail

// Index of the first c in text at or after from, or npos.
template <typename Isa = NativeIsa>
std::size_t FindChar(std::string_view text, char c, std::size_t from = 0) {
  using Bytes = Bytes16<Isa>;
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t i = from;
  if (size < 16) {
    for (; i < size; ++i) {
      if (data[i] == c) return i;
    }
    return std::string_view::npos;
  }
  const Bytes wanted = Bytes::Repeat(c);
  while (i < size) {
    // The last block ends with the text, overlapping the one before it.
    const std::size_t at = i + 16 <= size ? i : size - 16;
    unsigned hits = (Bytes::Load(data + at) == wanted).BitMask();
    hits &= ~0U << (i - at);
    if (hits != 0) return at + static_cast<std::size_t>(std::countr_zero(hits));
    i = at + 16;
  }
  return std::string_view::npos;
}

// True when text holds the byte a or the byte b: a MID row's test of each text for the
// characters that make it quoted, on values of a few dozen bytes.
template <typename Isa = NativeIsa>
QUARVEL_KERNEL_INLINE bool HasEitherChar(std::string_view text, char a, char b) {
  using Bytes = Bytes16<Isa>;
  const char* data = text.data();
  const std::size_t size = text.size();
  if (size < 16) {
    // Most values are shorter than a block: eight bytes at a time as one word, the last
    // word overlapping the first.
    if (size < 8) {
      return std::any_of(text.begin(), text.end(), [a, b](char c) { return c == a || c == b; });
    }
    return kernel_detail::WordHasEither(data, a, b) ||
           kernel_detail::WordHasEither(data + size - 8, a, b);
  }
  const Bytes first = Bytes::Repeat(a);
  const Bytes second = Bytes::Repeat(b);
  // The last block ends with the text, overlapping the one before it.
  for (std::size_t i = 0;; i += 16) {
    const std::size_t at = i + 16 <= size ? i : size - 16;
    const Bytes bytes = Bytes::Load(data + at);
    if (((bytes == first) | (bytes == second)).BitMask() != 0) return true;
    if (at + 16 == size) return false;
  }
}

// Index of the first needle (two bytes or more) in text at or after from, or npos. Sixteen
// places are tested at a time for the needle's first and last bytes together, which are
// seldom both there by chance, so the search runs at memory speed even where the first byte
// is common (a "<" on every line).
template <typename Isa = NativeIsa>
std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from = 0) {
  using Bytes = Bytes16<Isa>;
  std::size_t found;
  if (kernel_detail::TrivialFindText(text, needle, from, found)) return found;
  const char* data = text.data();
  const std::size_t length = needle.size();
  const std::size_t last = text.size() - length;  // the last place the needle can start
  std::size_t i = from;
  const Bytes first = Bytes::Repeat(needle.front());
  const Bytes final = Bytes::Repeat(needle.back());
  for (; i + 16 <= last + 1; i += 16) {
    const Bytes heads = Bytes::Load(data + i) == first;
    const Bytes tails = Bytes::Load(data + i + length - 1) == final;
    unsigned candidates = (heads & tails).BitMask();
    while (candidates != 0) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(candidates));
      if (SameBytes(data + at + 1, needle.data() + 1, length - 2)) return at;
      candidates &= candidates - 1;
    }
  }
  return kernel_detail::FindTextFrom(data, i, last, needle);
}

// The first of two needles (two bytes or more each, with the same first byte) in text at or
// after from: its index, and in isSecond whether it is the second needle; npos when neither
// is there. One pass over the bytes finds both: a feature's member end and its version tags.
template <typename Isa = NativeIsa>
std::size_t FindEitherText(std::string_view text, std::string_view first, std::string_view second,
                           std::size_t from, bool& isSecond) {
  using Bytes = Bytes16<Isa>;
  const std::size_t size = text.size();
  const char* data = text.data();
  const std::size_t longest = std::max(first.size(), second.size());
  std::size_t i = from;
  const Bytes head = Bytes::Repeat(first.front());
  const Bytes firstTail = Bytes::Repeat(first.back());
  const Bytes secondTail = Bytes::Repeat(second.back());
  for (; size >= longest && i + 16 + longest - 1 <= size; i += 16) {
    const Bytes heads = Bytes::Load(data + i) == head;
    const Bytes firstEnds = Bytes::Load(data + i + first.size() - 1) == firstTail;
    const Bytes secondEnds = Bytes::Load(data + i + second.size() - 1) == secondTail;
    unsigned candidates = (heads & (firstEnds | secondEnds)).BitMask();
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

// ---- Element values -------------------------------------------------------------------------

// What the element tests ask of a value once its tag matched, found in one pass: where it
// ends, and whether it holds an entity or a byte beyond ASCII, which its copy would otherwise
// look for again.
struct ElementValueShape {
  std::size_t end = std::string_view::npos;  // the first "</" at or after the value's start
  bool entity = false;                       // an "&" before it
  bool nonAscii = false;                     // a byte of 0x80 or more before it
};

namespace kernel_detail {

// ScanElementValue one byte at a time, for lines shorter than a block.
inline ElementValueShape ScanElementValueBytes(std::string_view line, std::size_t from) {
  ElementValueShape shape;
  for (std::size_t i = from; i < line.size(); ++i) {
    if (line[i] == '<' && i + 1 < line.size() && line[i + 1] == '/') {
      shape.end = i;
      return shape;
    }
    shape.entity |= line[i] == '&';
    shape.nonAscii |= static_cast<unsigned char>(line[i]) >= 0x80;
  }
  return ElementValueShape{};
}

}  // namespace kernel_detail

// The shape of the value that starts at from in line and ends at the first "</" after it;
// without one the value is empty, and holds neither. A block of sixteen bytes gives the masks
// of "<", "&" and the bytes beyond ASCII at once; the last block overlaps the one before, its
// old bytes masked, so a line of sixteen bytes or more is never read byte by byte.
template <typename Isa = NativeIsa>
QUARVEL_KERNEL_INLINE ElementValueShape ScanElementValue(std::string_view line, std::size_t from) {
  using Bytes = Bytes16<Isa>;
  const char* data = line.data();
  const std::size_t size = line.size();
  if (size < 16) return kernel_detail::ScanElementValueBytes(line, from);
  bool entity = false;
  bool nonAscii = false;
  while (from < size) {
    const std::size_t at = from + 16 <= size ? from : size - 16;
    const Bytes bytes = Bytes::Load(data + at);
    const unsigned fresh = 0xFFFFU << (from - at);
    const unsigned entities = (bytes == Bytes::Repeat('&')).BitMask() & fresh;
    const unsigned highs = bytes.BitMask() & fresh;
    for (unsigned opens = (bytes == Bytes::Repeat('<')).BitMask() & fresh; opens != 0;
         opens &= opens - 1) {
      const auto open = static_cast<unsigned>(std::countr_zero(opens));
      if (at + open + 1 < size && data[at + open + 1] == '/') {
        const unsigned before = (1U << open) - 1;
        return {at + open, entity || (entities & before) != 0, nonAscii || (highs & before) != 0};
      }
    }
    entity |= entities != 0;
    nonAscii |= highs != 0;
    from = at + 16;
  }
  return ElementValueShape{};
}

}  // namespace quarvel
