/*
 * Decodes in one pass: a first byte picks its row in a table, the continuation bytes after it are
 * counted, and their joined bits are checked before going out as UTF-16. No state is kept between
 * calls, so after a call with final false the caller passes the bytes from bytesUsed on again,
 * ahead of the new ones.
 */
#include "cli/console_text.h"

#include <array>

namespace quarvel {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// By its first byte: how many bytes a character has, and the lowest code point that many
// bytes may carry (a longer spelling of a smaller one is not valid UTF-8).
struct LeadByte {
  unsigned char mask;
  unsigned char value;
  std::size_t length;
  char32_t lowest;
};
constexpr std::array<LeadByte, 4> kLeadBytes = {{{0x80, 0x00, 1, 0x0},
                                                 {0xE0, 0xC0, 2, 0x80},
                                                 {0xF0, 0xE0, 3, 0x800},
                                                 {0xF8, 0xF0, 4, 0x10000}}};

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Above 0xFFFF a code point takes two units: 0x1F600 less 0x10000 is 0xF600, giving 0xD83D and
// 0xDE00.
void Append(std::u16string& text, char32_t code) {
  if (code < 0x10000) {
    text.push_back(static_cast<char16_t>(code));
    return;
  }
  code -= 0x10000;
  text.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
  text.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

}  // namespace

ConsoleText Utf16OfUtf8(std::string_view bytes, bool final) {
  ConsoleText out;
  // Enough for any input, since no character gives more units than it has bytes.
  out.text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const LeadByte* kind = nullptr;
    for (const LeadByte& candidate : kLeadBytes) {
      if ((lead & candidate.mask) == candidate.value) kind = &candidate;
    }
    if (kind == nullptr) {
      Append(out.text, kReplacement);
      ++i;
      continue;
    }
    std::size_t have = 1;
    while (have < kind->length && i + have < bytes.size() &&
           IsContinuation(static_cast<unsigned char>(bytes[i + have]))) {
      ++have;
    }
    // Waits only when the input ran out; a wrong byte in the sequence is replaced at once.
    if (have < kind->length && i + have == bytes.size() && !final) break;
    if (have < kind->length) {
      Append(out.text, kReplacement);
      // The byte that broke the sequence is read afresh: 0xE2 0x41 gives U+FFFD, then "A".
      i += have;
      continue;
    }
    char32_t code = lead & static_cast<unsigned char>(~kind->mask);
    for (std::size_t k = 1; k < have; ++k) {
      code = (code << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    }
    // 0xC0 0x80 decodes to 0, below its row's 0x80, and is refused as a whole.
    const bool valid = code >= kind->lowest && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    Append(out.text, valid ? code : kReplacement);
    i += have;
  }
  out.bytesUsed = i;
  return out;
}

}  // namespace quarvel
