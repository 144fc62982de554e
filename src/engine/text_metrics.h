#pragma once

#include <string_view>

#include "engine/conversion_host.h"

namespace quarvel {

// Width and line height in pixels of text (Windows code page 1252 bytes) in the main
// window's font, 8-point MS Sans Serif.
TextExtent MeasureSansSerifText(std::string_view text);

}  // namespace quarvel
