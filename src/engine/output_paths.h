// How the run and the batch runner spell output folders and names, so that both always
// arrive at the same output paths.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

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
  return DirectoryPrefix(std::filesystem::absolute(path, ignored).parent_path().string());
}

// What follows the last separator of path.
inline std::string FileNamePart(const std::string& path) {
  std::size_t i = path.size();
  while (i > 0 && !IsPathSeparator(path[i - 1])) --i;
  return path.substr(i);
}

}  // namespace quarvel
