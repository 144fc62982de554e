// Text measurement in the main window's font, 8-point MS Sans Serif at 96 dpi (Windows code
// page 1252). The advance widths were read from the metric-compatible bitmap font of Debian's
// fonts-wine package (sserife.fon, 8-point strike), so a file converts to the same bytes from
// either front end, on any machine.
#include "engine/text_metrics.h"

#include <array>
#include <cstdint>

namespace quarvel {

namespace {

// Advance in pixels of bytes 32..255.
constexpr std::array<std::uint8_t, 224> kAdvance = {
    3, 3, 5,  7, 6,  8, 6, 2, 3, 3, 4, 6, 3,  3, 3, 5, 6, 6, 6, 6, 6, 6,  6, 6, 6,  6, 3,  3,
    6, 6, 6,  6, 11, 7, 7, 7, 8, 7, 6, 8, 8,  3, 5, 7, 6, 9, 8, 8, 7, 8,  8, 7, 7,  8, 7,  11,
    7, 7, 7,  3, 5,  3, 6, 6, 3, 6, 6, 6, 6,  6, 3, 6, 6, 2, 2, 6, 2, 8,  6, 6, 6,  6, 3,  5,
    3, 6, 6,  8, 5,  5, 5, 4, 2, 4, 7, 3, 6,  3, 3, 3, 5, 6, 5, 5, 3, 11, 7, 6, 10, 3, 7,  3,
    3, 3, 3,  4, 4,  6, 5, 6, 3, 9, 5, 6, 10, 3, 5, 7, 3, 3, 6, 6, 6, 6,  2, 6, 3,  9, 4,  6,
    6, 3, 8,  6, 4,  6, 3, 3, 3, 6, 6, 3, 3,  3, 4, 6, 8, 8, 8, 6, 7, 7,  7, 7, 7,  7, 10, 7,
    7, 7, 7,  7, 3,  3, 3, 3, 8, 8, 8, 8, 8,  8, 8, 6, 8, 8, 8, 8, 8, 7,  7, 6, 6,  6, 6,  6,
    6, 6, 10, 6, 6,  6, 6, 6, 2, 4, 4, 4, 6,  6, 6, 6, 6, 6, 6, 6, 6, 6,  6, 6, 6,  5, 6,  5,
};
constexpr int kLineHeight = 13;
constexpr unsigned char kDefaultCharacter = 129;  // what bytes below 32 measure as

int Advance(unsigned char byte) {
  if (byte < 32) byte = kDefaultCharacter;
  return kAdvance[byte - 32];
}

}  // namespace

TextExtent MeasureSansSerifText(std::string_view text) {
  int width = 0;
  for (char c : text) width += Advance(static_cast<unsigned char>(c));
  return TextExtent{width, kLineHeight};
}

}  // namespace quarvel

namespace quarvel {

TextExtent ConversionHost::MeasureText(std::string_view text) { return MeasureSansSerifText(text); }

}  // namespace quarvel
