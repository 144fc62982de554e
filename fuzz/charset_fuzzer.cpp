// The UTF-8 to Windows-1252 conversion of text values, on arbitrary bytes. Pure ASCII passes
// unchanged; well-formed UTF-8 gives bytes whose reading as Windows-1252 (as Windows reads it)
// converts back to the same bytes with nothing replaced; bytes that are not UTF-8 pass
// through.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "mif/charset.h"

namespace {

using quarvel::fuzz::Check;

// The code points of the bytes 0x80 to 0x9F in Windows-1252, as Windows reads them: the five
// bytes the code page leaves undefined stand for the C1 control of the same number.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Strict UTF-8: shortest forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0FU;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07U;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0U) != 0x80U) return false;
      c = (c << 6) | (next & 0x3FU);
    }
    if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string converted;
  const std::size_t replaced = quarvel::AppendUtf8AsWindows1252(converted, text);
  if (!quarvel::HasNonAscii(text)) {
    Check(converted == text && replaced == 0, "pure ASCII did not pass unchanged");
    return 0;
  }
  if (!IsUtf8(text)) return 0;  // passed through as it stands: no property beyond no crash
  Check(replaced <= size, "more characters replaced than the text has");
  std::string readBack;
  for (const char byte : converted) {
    const auto b = static_cast<unsigned char>(byte);
    const char32_t c = b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : b;
    AppendUtf8(readBack, c);
  }
  std::string again;
  Check(quarvel::AppendUtf8AsWindows1252(again, readBack) == 0 && again == converted,
        "Windows-1252 text read back as UTF-8 does not convert to itself");
  return 0;
}
