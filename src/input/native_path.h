// File names are UTF-8 inside the program. Windows takes them as UTF-16 and its C runtime's
// narrow calls, like a std::filesystem::path made from a std::string, would read them in the
// ANSI code page instead: names such as "Łódź.gml" are made and opened through these.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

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

// What a run asks of std::filesystem for every layer file, by UTF-8 name, with the same
// outcomes: where the system takes the name as it is, the name is not made a path, whose
// parts are each allocated. IsDirectoryAt and RemoveFile report no failure.
bool IsDirectoryAt(const std::string& utf8Path);
std::optional<std::uint64_t> RegularFileSizeAt(const std::string& utf8Path);
void RemoveFile(const std::string& utf8Path) noexcept;
// Throws std::filesystem::filesystem_error, as std::filesystem::rename does.
void RenameFile(const std::string& from, const std::string& to);
void RenameFile(const std::string& from, const std::string& to, std::error_code& error) noexcept;

// The size of an open file when it is a regular file, as std::filesystem::file_size tells it
// by name, but from the file itself: the name is not looked up again.
std::optional<std::uint64_t> RegularFileSize(std::FILE* file);

}  // namespace quarvel
