// The filename-shortening dialog: offers a short base name for the output files of an input
// file whose name MapInfo would cut.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quarvel {

// The answer meaning "keep the input file's name".
inline constexpr char kNoChange[] = "NoChange";

class TFormFixFilename : public QDialog {
  Q_OBJECT

 public:
  // handOffName is the main window's label through which the answer goes back to the run.
  TFormFixFilename(QLabel* handOffName, QWidget* parent);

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
  void ButtonUseNewFilenameClick();
  void ButtonDontChangeClick();

 private:
  QLabel* handOffName_;
};

}  // namespace quarvel
