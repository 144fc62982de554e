// The character set of the text in the layer files, and its name in the MIF header.
#pragma once

#include <string_view>

namespace quarvel {

enum class OutputCharset {
  // What MapInfo has always read: UTF-8 input is converted, other input passes unchanged.
  Windows1252,
  // The input's bytes unchanged, for readers that take UTF-8 (MapInfo Pro 15.2 and later,
  // GDAL 3.10 and later, and QGIS through it).
  Utf8,
};

constexpr std::string_view MifCharsetName(OutputCharset charset) {
  return charset == OutputCharset::Utf8 ? "UTF-8" : "WindowsLatin1";
}

}  // namespace quarvel
