// The About box.
#pragma once

#include <QDialog>

#include "shell/qt_form.h"

class QLabel;
class QPushButton;

namespace quarvel {

class TFormAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TFormAbout(QWidget* parent);

  // These point to child widgets found by name in the constructor; Qt deletes them with the
  // dialog.
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Comments;
  QLabel* Version;
  QLabel* BuildNumber;
  QPushButton* ButtonOK;
};

}  // namespace quarvel
