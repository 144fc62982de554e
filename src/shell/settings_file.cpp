#include "shell/settings_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace quarvel {

namespace {

constexpr char kDefaultPathKey[] = "Files/DefaultPath";

}  // namespace

QString LocateSettingsFile(const QString& programPath) {
  const QFileInfo program(programPath);
  const QString beside = program.absolutePath() + "/" + program.completeBaseName() + ".ini";
  if (QFileInfo::exists(beside) || QFileInfo(program.absolutePath()).isWritable()) return beside;
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/quarvel.ini";
}

QString SettingsFile::ReadDefaultPath() const {
  const QSettings settings(path_, QSettings::IniFormat);
  return settings.value(kDefaultPathKey).toString();
}

bool SettingsFile::WriteDefaultPath(const QString& directory) const {
  // QSettings does not create the folder of a file in the user's configuration folder.
  if (!QDir().mkpath(QFileInfo(path_).absolutePath())) return false;
  QSettings settings(path_, QSettings::IniFormat);
  settings.setValue(kDefaultPathKey, directory);
  settings.sync();
  return settings.status() == QSettings::NoError;
}

}  // namespace quarvel
