// The filename-shortening dialog: offers a short base name for the output files of an input
// file whose name MapInfo would cut.
#pragma once

#include <QDialog>

#include "shell/qt_form.h"
#include "shell_model/dialogs.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quarvel {

// The answer meaning "keep the input file's name".
inline constexpr const char* kNoChange = shell::kNoChange;

class TFormFixFilename : public QtForm<QDialog> {
  Q_OBJECT

 public:
  // main is the main window, through whose LabelNewFilename the answer goes back to the run.
  TFormFixFilename(shell::FormView& main, QWidget* parent);

  // Why a typed name cannot be used; empty when it can.
  static QString RefusalOf(const QString& name);

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label4;
  QLineEdit* EditNewFileName;
  QLabel* Label3;
  QWidget* Panel1;
  QPushButton* ButtonUseNewFilename;
  QPushButton* ButtonDontChange;

 public Q_SLOTS:
  void ButtonUseNewFilenameClick() { model_.UseNewFilenameClick(); }
  void ButtonDontChangeClick() { model_.DontChangeClick(); }

 private:
  shell::FixFilenameModel model_;
};

}  // namespace quarvel
