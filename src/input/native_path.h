// File names are UTF-8 inside the program. Windows takes them as UTF-16 and its C runtime's
// narrow calls, like a std::filesystem::path made from a std::string, would read them in the
// ANSI code page instead: names such as "Łódź.gml" are made and opened through these.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace quarvel {

inline std::filesystem::path PathOf(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

#ifdef _WIN32
// A UTF-16 text from Windows (a wide argument) as UTF-8.
inline std::string Utf8OfWide(const wchar_t* text) { return Utf8Of(std::filesystem::path(text)); }
#endif

// std::fopen and std::freopen for a UTF-8 name.
std::FILE* OpenUtf8File(const std::string& utf8Path, const char* mode);
std::FILE* ReopenUtf8File(const std::string& utf8Path, const char* mode, std::FILE* file);

}  // namespace quarvel
