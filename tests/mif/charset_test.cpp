#include "mif/charset.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace quarvel {
namespace {

std::string Utf8(char32_t codePoint) {
  const auto continuation = [codePoint](int shift) {
    return static_cast<char>(0x80 | ((codePoint >> shift) & 0x3F));
  };
  if (codePoint < 0x80) return std::string(1, static_cast<char>(codePoint));
  if (codePoint < 0x800) {
    return {static_cast<char>(0xC0 | (codePoint >> 6)), continuation(0)};
  }
  if (codePoint < 0x10000) {
    return {static_cast<char>(0xE0 | (codePoint >> 12)), continuation(6), continuation(0)};
  }
  return {static_cast<char>(0xF0 | (codePoint >> 18)), continuation(12), continuation(6),
          continuation(0)};
}

// Bytes 0x80..0x9F as Windows shows them; the five it leaves undefined read back as the C1
// control of the same number.
constexpr std::array<std::string_view, 32> kCharactersOf0x80To0x9F = {
    "€", "\u0081", "‚",      "ƒ", "„",      "…",      "†", "‡",      "ˆ", "‰", "Š",
    "‹", "Œ",      "\u008D", "Ž", "\u008F", "\u0090", "‘", "’",      "“", "”", "•",
    "–", "—",      "˜",      "™", "š",      "›",      "œ", "\u009D", "ž", "Ÿ"};

// Every character of Windows-1252 in UTF-8, indexed by its byte.
std::array<std::string, 256> Windows1252InUtf8() {
  std::array<std::string, 256> characters;
  for (char32_t byte = 0; byte < 256; ++byte) {
    characters[byte] = byte >= 0x80 && byte < 0xA0
                           ? std::string(kCharactersOf0x80To0x9F[byte - 0x80])
                           : Utf8(byte);
  }
  return characters;
}

bool IsWindows1252Letter(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  constexpr std::string_view kLettersOf0x80To0x9F = "\x8A\x8C\x8E\x9A\x9C\x9E\x9F";
  return (value >= 'A' && value <= 'Z') || (value >= 'a' && value <= 'z') ||
         (value >= 0xC0 && value != 0xD7 && value != 0xF7) ||
         kLettersOf0x80To0x9F.find(byte) != std::string_view::npos;
}

TEST(CharsetTest, WritesEveryCharacterOfWindows1252AsItsByte) {
  const std::array<std::string, 256> characters = Windows1252InUtf8();
  for (std::size_t byte = 0; byte < characters.size(); ++byte) {
    std::string out;
    EXPECT_EQ(AppendUtf8AsWindows1252(out, characters[byte]), 0u) << "byte " << byte;
    EXPECT_EQ(out, std::string(1, static_cast<char>(byte))) << "byte " << byte;
  }
}

// Whatever the character, one counted byte comes out, and never one that stands for some
// other character than a letter or "?".
TEST(CharsetTest, WritesEveryOtherCharacterAsOneLetterOrQuestionMark) {
  const std::array<std::string, 256> characters = Windows1252InUtf8();
  const std::set<std::string> windows1252(characters.begin(), characters.end());
  for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) continue;
    const std::string utf8 = Utf8(codePoint);
    if (windows1252.contains(utf8)) continue;
    const auto number = static_cast<std::uint32_t>(codePoint);
    std::string out;
    ASSERT_EQ(AppendUtf8AsWindows1252(out, utf8), 1u) << "U+" << std::hex << number;
    ASSERT_EQ(out.size(), 1u) << "U+" << std::hex << number;
    ASSERT_TRUE(out == "?" || IsWindows1252Letter(out[0])) << "U+" << std::hex << number;
  }
}

struct ConversionCase {
  std::string_view utf8;
  std::string_view windows1252;
  std::size_t replaced;
};

TEST(CharsetTest, ComposesAccentsAndFallsBackToTheBaseLetter) {
  const ConversionCase cases[] = {
      {"Pont-y-pŵl: Sgwâr café, £ shop", "Pont-y-pwl: Sgw\xE2r caf\xE9, \xA3 shop", 1},
      {"ŵŷŴŶẁẃẅẀẂẄỳỲ", "wyWYwwwWWWyY", 12},
      {"āŁłĐđĦħıŀŉſŦŧ", "aLlDdHhilnsTt", 13},
      // A letter Windows-1252 lacks keeps whatever accent it can: ế as ê, ṧ as š.
      {"ếṧ", "\xEA\x9A", 2},
      {"ẛ", "s", 1},  // long s with dot: the long s has a base letter of its own
      {"ĳ", "?", 1},
      {"東京 😀", "?? ?", 3},
      {"e\u0301", "\xE9", 0},
      {"A\u030A", "\xC5", 0},
      {"w\u0302", "w", 1},
      {"W\u0300", "W", 1},
      {"u\u0308\u0301", "\xFC", 1},  // two marks make one letter, whose nearest is ü
      {"a\u0323\u0302", "a", 1},
      // A mark that composes with nothing is a "?" after its letter; a later one still composes.
      {"n\u0308\u0303", "\xF1?", 1},
      {"e\u0301\u0301", "\xE9?", 1},
      {"\u0301start", "?start", 1},
      {"1\u0301 ", "1? ", 1},
      {"東\u0301", "??", 2},
      // Latin-1 input is malformed UTF-8 and passes through as the Windows-1252 it already is.
      {"caf\xE9 \xA3 r\xE9sum\xE9", "caf\xE9 \xA3 r\xE9sum\xE9", 0},
      {"\xC3\xC3\xA9", "\xC3\xE9", 0},
      {"\x80\u0301", "\x80?", 1},
  };
  for (const ConversionCase& c : cases) {
    std::string out;
    EXPECT_EQ(AppendUtf8AsWindows1252(out, c.utf8), c.replaced) << c.utf8;
    EXPECT_EQ(out, c.windows1252) << c.utf8;
  }
}

TEST(CharsetTest, PassesMalformedBytesThroughUncounted) {
  const std::string_view cases[] = {
      "\x80",  // stray continuation bytes
      "a\xBF\x80z",
      "ab\xC3",  // truncated at the end
      "\xC3z",   // truncated before ASCII
      "\xE2\x82",
      "\xF0\x9F\x98",
      "\xE2\x82\xC3",  // truncated before another lead byte
      "\xC0\xAF",      // overlong forms
      "\xC1\xBF",
      "\xE0\x80\xAF",
      "\xE0\x9F\xBF",
      "\xF0\x8F\xBF\xBF",
      "\xED\xA0\x80",  // surrogates
      "\xED\xBF\xBF",
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xF5\x80\x80\x80",
      "\xF7\xBF\xBF\xBF",
      "\xF8\x88\x80\x80\x80",
      "\xFC\x84\x80\x80\x80\x80",
      "\xFE",
      "\xFF",
  };
  for (std::string_view malformed : cases) {
    std::string out;
    EXPECT_EQ(AppendUtf8AsWindows1252(out, malformed), 0u) << malformed;
    EXPECT_EQ(out, malformed);
  }
}

TEST(CharsetTest, CopiesAsciiAndAppendsToWhatIsThere) {
  std::string ascii;
  for (int byte = 0; byte < 0x80; ++byte) ascii.push_back(static_cast<char>(byte));
  std::string out = "kept:";
  EXPECT_EQ(AppendUtf8AsWindows1252(out, ascii), 0u);
  EXPECT_EQ(out, "kept:" + ascii);
}

TEST(CharsetTest, HasNonAsciiSeesAHighByteAtEveryPositionAndNoneOutsideTheText) {
  for (std::size_t length = 0; length <= 20; ++length) {
    // High bytes just before and after the text catch a read beyond it; 0x7F is the highest
    // ASCII byte.
    std::string buffer(length + 2, '\x7F');
    buffer.front() = buffer.back() = '\x80';
    const std::string_view text(buffer.data() + 1, length);
    EXPECT_FALSE(HasNonAscii(text)) << "length " << length;
    for (std::size_t pos = 0; pos < length; ++pos) {
      for (const char high : {'\x80', '\xFF'}) {
        buffer[1 + pos] = high;
        EXPECT_TRUE(HasNonAscii(text)) << "length " << length << ", position " << pos;
      }
      buffer[1 + pos] = '\x7F';
    }
  }
}

}  // namespace
}  // namespace quarvel
