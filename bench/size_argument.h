// The size argument of the benchmark generators: a number of bytes with an optional suffix
// K, M or G (powers of 1000, as disks are sold).
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

namespace bench {

inline bool ParseSize(std::string_view text, std::uint64_t& bytes) {
  std::uint64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc{} || result.ptr == text.data()) return false;
  const std::string_view suffix(result.ptr,
                                static_cast<std::size_t>(text.data() + text.size() - result.ptr));
  std::uint64_t scale = 1;
  if (suffix == "K" || suffix == "k") {
    scale = 1000;
  } else if (suffix == "M" || suffix == "m") {
    scale = 1000 * 1000;
  } else if (suffix == "G" || suffix == "g") {
    scale = 1000 * 1000 * 1000;
  } else if (!suffix.empty()) {
    return false;
  }
  bytes = value * scale;
  return bytes > 0;
}

}  // namespace bench
