// The settings file: one value, the default output directory, kept in an INI file.
#pragma once

#include <QString>

namespace quarvel {

// Where the settings live for a program at programPath: beside the program (its path with
// ".ini") when that file exists or the program's folder is writable, so a copy on a stick
// carries its settings; otherwise "quarvel.ini" in the user's configuration folder.
QString LocateSettingsFile(const QString& programPath);

class SettingsFile {
 public:
  explicit SettingsFile(QString path) : path_(std::move(path)) {}

  const QString& Path() const { return path_; }
  // The stored default output directory; empty when the file or the key is missing.
  QString ReadDefaultPath() const;
  // Stores directory (also when empty); false when the file cannot be written.
  bool WriteDefaultPath(const QString& directory) const;

 private:
  QString path_;
};

}  // namespace quarvel
