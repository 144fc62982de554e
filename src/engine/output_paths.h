// How the run and the batch runner spell output folders and names, so that both always
// arrive at the same output paths.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/conversion_host.h"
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

// The output directory a run writes to: directory itself when it is empty (each input's own
// folder) or exists; a missing one is reported, and the host may name another.
inline std::string CheckedOutputDirectory(ConversionHost& host, const std::string& directory) {
  std::error_code ignored;
  if (directory.empty() || std::filesystem::is_directory(PathOf(directory), ignored)) {
    return directory;
  }
  host.Message(MessageKind::Error, "Output directory does not exist!");
  return host.AskOutputDirectory(directory);
}

// Why a typed name cannot name output files, checked before any file is written: a name is
// only ever a name, never leading the files out of the output directory, and valid on every
// platform the output may be copied to.
enum class NameFault {
  None,
  Empty,
  PathSeparator,
  ParentReference,
  ForbiddenCharacter,
  ReservedDeviceName
};

// Windows opens these devices whatever the extension or letter case, so "con" or "Nul.txt"
// would send the output to a device instead of a file.
inline constexpr std::array<std::string_view, 22> kReservedDeviceNames = {
    "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6", "com7",
    "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};

inline bool IsReservedDeviceName(std::string_view name) {
  std::string stem(name.substr(0, name.find('.')));
  // Windows drops the spaces at a name's end before it looks for a device.
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::find(kReservedDeviceNames.begin(), kReservedDeviceNames.end(), stem) !=
         kReservedDeviceNames.end();
}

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
  if (IsReservedDeviceName(name)) return NameFault::ReservedDeviceName;
  return NameFault::None;
}

// What follows the last separator of path.
inline std::string FileNamePart(const std::string& path) {
  std::size_t i = path.size();
  while (i > 0 && !IsPathSeparator(path[i - 1])) --i;
  return path.substr(i);
}

}  // namespace quarvel
