/*
 * Builds a modal box from shell::AboutForm and then looks its controls up by object name, so
 * BuildForm has to come first and the names must match the form's.
 */
#include "shell/form_about.h"

#include <QLabel>
#include <QPushButton>

namespace quarvel {

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
  BuildForm(shell::AboutForm(), this);
  setModal(true);
  ProgramIcon = findChild<QLabel*>("ProgramIcon");
  ProgramIcon->setPixmap(QPixmap(":/quarvel/quarvel-icon.png"));
  ProductName = findChild<QLabel*>("ProductName");
  Comments = findChild<QLabel*>("Comments");
  Version = findChild<QLabel*>("Version");
  BuildNumber = findChild<QLabel*>("BuildNumber");
  ButtonOK = findChild<QPushButton*>("ButtonOK");
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace quarvel
