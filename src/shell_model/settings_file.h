// The settings file: a plain Windows INI file holding one value, the default output folder,
// as "DefaultPath" in the section "[Files]". Values are taken as written: a backslash is a
// backslash, so C:\data\out\ reads back as C:\data\out\ on every platform.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::shell {

// Where the settings live for a program at programPath (UTF-8): beside the program, its name
// with ".ini", when that file exists or the program's folder is writable, so a copy on a
// stick carries its settings; otherwise "quarvel.ini" in userConfigFolder.
std::string LocateSettingsFile(const std::string& programPath, const std::string& userConfigFolder);

// The value of key in section of INI text; empty when either is missing. Names are compared
// with ASCII case ignored, as Windows does.
std::string IniValue(std::string_view text, std::string_view section, std::string_view key);
// text with key in section set to value, the rest of the text kept.
std::string WithIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value);

class SettingsFile {
 public:
  explicit SettingsFile(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }
  // The stored default output folder; empty when the file or the key is missing.
  std::string ReadDefaultPath() const;
  // Stores folder (also when empty), making the file and its folder when missing; false when
  // the file cannot be written.
  bool WriteDefaultPath(const std::string& folder) const;

 private:
  std::string path_;
};

}  // namespace quarvel::shell
