// quarvel: the desktop window for converting OS MasterMap GML files into MIF/MID.
#include <QApplication>

#include "shell/form_main.h"
#include "shell/settings_file.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("QUARVEL");
  QApplication::setApplicationVersion(QUARVEL_VERSION);
  quarvel::TFormMain form(
      quarvel::SettingsFile(quarvel::LocateSettingsFile(QApplication::applicationFilePath())));
  form.show();
  return QApplication::exec();
}
