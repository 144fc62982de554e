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
// no conversion, so this is tested first and reads eight bytes at a time.
inline bool HasNonAscii(std::string_view text) {
  constexpr std::uint64_t kHighBitOfEveryByte = 0x8080808080808080;
  std::size_t pos = 0;
  for (; pos + sizeof(std::uint64_t) <= text.size(); pos += sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + pos, sizeof word);
    if ((word & kHighBitOfEveryByte) != 0) return true;
  }
  for (; pos < text.size(); ++pos) {
    if (static_cast<unsigned char>(text[pos]) >= 0x80) return true;
  }
  return false;
}

}  // namespace quarvel
