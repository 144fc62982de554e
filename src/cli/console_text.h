// Text for a Windows console, which takes UTF-16: the program's UTF-8 converted as it is
// written, a character whose bytes arrive in two writes converted once it is whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarvel {

struct ConsoleText {
  std::u16string text;
  // Bytes of the input that text stands for; the rest begin a character not yet complete.
  std::size_t bytesUsed = 0;
};

// bytes as UTF-16. A byte that begins no valid character becomes U+FFFD. Unless final, a
// character cut off at the end is left out (not counted in bytesUsed) to be given again
// with the bytes that complete it.
ConsoleText Utf16OfUtf8(std::string_view bytes, bool final);

}  // namespace quarvel
