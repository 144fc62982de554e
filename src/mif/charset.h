// Text values arrive as UTF-8 from the GML, but every MIF header we write declares
// Charset "WindowsLatin1", so each value is written as Windows-1252 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quarvel {

// Appends text, read as UTF-8, to out as Windows-1252 and returns how many characters had to
// be replaced because Windows-1252 lacks them: by their base letter (ŵ becomes w) or by "?".
// A letter followed by combining accents is composed first, so "e" + U+0301 is é, not a
// replacement. Bytes that are not well-formed UTF-8 pass through unchanged and uncounted:
// they may already be Windows-1252, and nothing is lost by keeping them.
std::size_t AppendUtf8AsWindows1252(std::string& out, std::string_view text);

// True when text holds a byte of 0x80 or above. Nearly every value is pure ASCII, which needs
// no conversion, so this is tested for every value read: eight bytes at a time, the last
// block overlapping the one before it, and a short value in two overlapping halves.
inline bool HasNonAscii(std::string_view text) {
  const char* data = text.data();
  const std::size_t size = text.size();
  if (size >= 8) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    std::uint64_t seen = 0;
    std::uint64_t word;
    for (std::size_t pos = 0; pos + 8 <= size; pos += 8) {
      std::memcpy(&word, data + pos, 8);
      seen |= word;
    }
    std::memcpy(&word, data + size - 8, 8);
    return ((seen | word) & kHighBits) != 0;
  }
  if (size >= 4) {
    std::uint32_t head;
    std::uint32_t tail;
    std::memcpy(&head, data, 4);
    std::memcpy(&tail, data + size - 4, 4);
    return ((head | tail) & 0x80808080U) != 0;
  }
  unsigned seen = 0;
  for (std::size_t pos = 0; pos < size; ++pos) seen |= static_cast<unsigned char>(data[pos]);
  return (seen & 0x80U) != 0;
}

}  // namespace quarvel
