// The name of a merged layer set, asked for when Convert is pressed with the merge box
// ticked: the set's files are named after it, as NAME_ta.mif and so on.
#pragma once

#include <QDialog>

#include "shell/qt_form.h"
#include "shell_model/dialogs.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quarvel {

class TFormMergeName : public QtForm<QDialog> {
  Q_OBJECT

 public:
  explicit TFormMergeName(QWidget* parent);

  // The name accepted last; the box keeps it for the next run.
  QString SetName() const;

  QLabel* LabelSetName;
  QLineEdit* EditSetName;
  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;

 public Q_SLOTS:
  // Closes the dialog only for a name the engine can name a set with.
  void accept() override { model_.OkClick(); }

 protected:
  // The name box has the focus whenever the dialog is shown, whatever had it the last time.
  void showEvent(QShowEvent* event) override;

 private:
  shell::MergeNameModel model_;
};

}  // namespace quarvel
