/*
 * Builds the dialog from the model's table, then finds its controls by object name; OK goes
 * through accept(), where the model rules on the name, while Cancel rejects at once.
 */
#include "shell/form_merge_name.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace quarvel {

TFormMergeName::TFormMergeName(QWidget* parent) : QtForm<QDialog>(parent), model_(*this) {
  // This comes first, since the lookups below find only controls it has made.
  BuildForm(shell::MergeNameForm(), this);
  setModal(true);
  LabelSetName = findChild<QLabel*>("LabelSetName");
  EditSetName = findChild<QLineEdit*>("EditSetName");
  ButtonOK = findChild<QPushButton*>("ButtonOK");
  ButtonCancel = findChild<QPushButton*>("ButtonCancel");
  connect(ButtonOK, &QPushButton::clicked, this, &TFormMergeName::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &TFormMergeName::reject);
}

QString TFormMergeName::SetName() const { return EditSetName->text(); }

void TFormMergeName::showEvent(QShowEvent* event) {
  QtForm<QDialog>::showEvent(event);
  EditSetName->setFocus(Qt::OtherFocusReason);
}

}  // namespace quarvel
