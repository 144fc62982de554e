/*
 * Passes paths between Qt strings and the model's UTF-8 ones; the model picks the settings file's
 * place, and Qt supplies only the user's configuration folder.
 */
#include "shell/settings_file.h"

#include <QStandardPaths>

namespace quarvel {

QString LocateSettingsFile(const QString& programPath) {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return QString::fromStdString(
      shell::LocateSettingsFile(programPath.toStdString(), config.toStdString()));
}

SettingsFile::SettingsFile(const QString& path) : file_(path.toStdString()) {}

QString SettingsFile::Path() const { return QString::fromStdString(file_.Path()); }

}  // namespace quarvel
