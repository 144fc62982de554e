/*
 * Builds the modal dialog from its form description, finds its controls by name and connects the
 * two buttons to slots that hand the clicks to model_.
 */
#include "shell/form_fix_filename.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quarvel {

// model_ gets this dialog before BuildForm has made a control, so the control pointers are not yet
// set at that moment.
TFormFixFilename::TFormFixFilename(shell::FormView& main, QWidget* parent)
    : QtForm<QDialog>(parent), model_(*this, main) {
  BuildForm(shell::FixFilenameForm(), this);
  setModal(true);
  Label1 = findChild<QLabel*>("Label1");
  Label2 = findChild<QLabel*>("Label2");
  Label4 = findChild<QLabel*>("Label4");
  EditNewFileName = findChild<QLineEdit*>("EditNewFileName");
  Label3 = findChild<QLabel*>("Label3");
  Panel1 = findChild<QWidget*>("Panel1");
  ButtonUseNewFilename = findChild<QPushButton*>("ButtonUseNewFilename");
  ButtonDontChange = findChild<QPushButton*>("ButtonDontChange");

  connect(ButtonUseNewFilename, &QPushButton::clicked, this,
          &TFormFixFilename::ButtonUseNewFilenameClick);
  connect(ButtonDontChange, &QPushButton::clicked, this, &TFormFixFilename::ButtonDontChangeClick);
}

QString TFormFixFilename::RefusalOf(const QString& name) {
  return FromUtf8(shell::ShortNameRefusal(ToUtf8(name)));
}

}  // namespace quarvel
