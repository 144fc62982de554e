#include "shell/form_merge_name.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <string>

#include "merge/merge_run.h"

namespace quarvel {

namespace {

// As for a new filename: MapInfo cuts longer names, and with them the layer suffixes.
constexpr int kMaxNameLength = 25;

}  // namespace

TFormMergeName::TFormMergeName(QWidget* parent) : QDialog(parent) {
  setObjectName("TFormMergeName");
  setWindowTitle("Merge into one layer set");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(330, 120);
  setModal(true);

  LabelSetName = new QLabel(
      "Name of the layer set (max. 25 characters). The layer type will be added automatically:",
      this);
  LabelSetName->setObjectName("LabelSetName");
  LabelSetName->setWordWrap(true);
  LabelSetName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelSetName->setGeometry(12, 10, 306, 30);
  EditSetName = new QLineEdit(this);
  EditSetName->setObjectName("EditSetName");
  EditSetName->setGeometry(12, 46, 200, 22);
  EditSetName->setMaxLength(kMaxNameLength);

  ButtonOK = new QPushButton("OK", this);
  ButtonOK->setObjectName("ButtonOK");
  ButtonOK->setGeometry(148, 84, 80, 25);
  ButtonOK->setDefault(true);
  ButtonCancel = new QPushButton("Cancel", this);
  ButtonCancel->setObjectName("ButtonCancel");
  ButtonCancel->setGeometry(238, 84, 80, 25);
  ButtonCancel->setAutoDefault(false);

  connect(ButtonOK, &QPushButton::clicked, this, &TFormMergeName::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &TFormMergeName::reject);
}

QString TFormMergeName::SetName() const { return EditSetName->text(); }

void TFormMergeName::accept() {
  // The engine's rules, so that the window and the command line accept the same names.
  const std::string name = QFile::encodeName(SetName()).toStdString();
  const std::string_view refusal = SetNameRefusal(name);
  if (!refusal.empty()) {
    QMessageBox::critical(
        this, "Error", QString::fromUtf8(refusal.data(), static_cast<qsizetype>(refusal.size())));
    EditSetName->setFocus();
    return;
  }
  QDialog::accept();
}

}  // namespace quarvel
