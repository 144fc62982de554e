// The settings file as the Qt window names it: the model's plain INI file, with Qt strings.
#pragma once

#include <QString>

#include "shell_model/settings_file.h"

namespace quarvel {

// Where the settings live for a program at programPath: beside the program (its path with
// ".ini") when that file exists or the program's folder is writable, so a copy on a stick
// carries its settings; otherwise "quarvel.ini" in the user's configuration folder.
QString LocateSettingsFile(const QString& programPath);

class SettingsFile {
 public:
  explicit SettingsFile(const QString& path);

  QString Path() const;
  const shell::SettingsFile& Model() const { return file_; }

 private:
  shell::SettingsFile file_;
};

}  // namespace quarvel
