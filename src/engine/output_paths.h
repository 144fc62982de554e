// How the run and the batch runner spell output folders and names, so that both always
// arrive at the same output paths.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "input/native_path.h"

namespace quarvel {

inline bool IsPathSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/' || c == ':';
#else
  return c == '/';
#endif
}

// directory ready to have a file name appended: with its separator at the end.
inline std::string DirectoryPrefix(const std::string& directory) {
  if (directory.empty() || IsPathSeparator(directory.back())) return directory;
  return directory + static_cast<char>(std::filesystem::path::preferred_separator);
}

// The folder of path, made absolute, ending in its separator.
inline std::string FolderOf(const std::string& path) {
  std::error_code ignored;
  return DirectoryPrefix(Utf8Of(std::filesystem::absolute(PathOf(path), ignored).parent_path()));
}

// Why a typed name cannot name output files, checked before any file is written: a name is
// only ever a name, never leading the files out of the output directory, and valid on every
// platform the output may be copied to.
enum class NameFault { None, Empty, PathSeparator, ParentReference, ForbiddenCharacter };

inline NameFault FaultOfName(std::string_view name) {
  if (name.empty()) return NameFault::Empty;
  if (name.find_first_of("/\\") != std::string_view::npos) return NameFault::PathSeparator;
  if (name.find("..") != std::string_view::npos) return NameFault::ParentReference;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 32 ||
        std::string_view("<>:\"|?*").find(c) != std::string_view::npos) {
      return NameFault::ForbiddenCharacter;
    }
  }
  return NameFault::None;
}

// What follows the last separator of path.
inline std::string FileNamePart(const std::string& path) {
  std::size_t i = path.size();
  while (i > 0 && !IsPathSeparator(path[i - 1])) --i;
  return path.substr(i);
}

}  // namespace quarvel
