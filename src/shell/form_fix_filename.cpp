#include "shell/form_fix_filename.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "engine/output_paths.h"

namespace quarvel {

namespace {

constexpr int kMaxNameLength = 25;

QLabel* WrappedLabel(const QString& text, const QRect& geometry, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(geometry);
  return label;
}

}  // namespace

TFormFixFilename::TFormFixFilename(QLabel* handOffName, QWidget* parent)
    : QDialog(parent), handOffName_(handOffName) {
  setObjectName("TFormFixFilename");
  setWindowTitle("Modify filenames");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(406, 277);
  setModal(true);

  Label1 = WrappedLabel(
      "Excessively long MIF and MID filenames will cause problems when importing the files "
      "into MapInfo, as the filename will be truncated. This will result in the MasterMap "
      "layer type extensions ( _ta etc ) being removed.",
      QRect(12, 10, 382, 56), this);
  Label2 = WrappedLabel(
      "The resulting files wiill then all have the same filename and will have to be renamed "
      "individually when importing and the Joinwell import tool cannot be used.",
      QRect(12, 70, 382, 42), this);
  Label4 =
      WrappedLabel("New filename (max. 25 characters). The layer type will be added automatically:",
                   QRect(12, 118, 382, 30), this);
  EditNewFileName = new QLineEdit(this);
  EditNewFileName->setGeometry(12, 150, 200, 22);
  EditNewFileName->setMaxLength(kMaxNameLength);
  Label3 = new QLabel("To retain the existing filenames, click Don't Change.", this);
  Label3->setGeometry(12, 186, 382, 18);

  auto* panel = new QFrame(this);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setGeometry(0, 277 - 53, 406, 53);
  Panel1 = panel;
  ButtonUseNewFilename = new QPushButton("Use &New Filename", Panel1);
  ButtonUseNewFilename->setGeometry(80, 14, 120, 25);
  ButtonUseNewFilename->setDefault(true);
  ButtonUseNewFilename->setAutoDefault(true);
  ButtonDontChange = new QPushButton("&Don't Change", Panel1);
  ButtonDontChange->setGeometry(210, 14, 120, 25);
  ButtonDontChange->setAutoDefault(false);

  Label1->setObjectName("Label1");
  Label2->setObjectName("Label2");
  Label4->setObjectName("Label4");
  EditNewFileName->setObjectName("EditNewFileName");
  Label3->setObjectName("Label3");
  Panel1->setObjectName("Panel1");
  ButtonUseNewFilename->setObjectName("ButtonUseNewFilename");
  ButtonDontChange->setObjectName("ButtonDontChange");

  connect(ButtonUseNewFilename, &QPushButton::clicked, this,
          &TFormFixFilename::ButtonUseNewFilenameClick);
  connect(ButtonDontChange, &QPushButton::clicked, this, &TFormFixFilename::ButtonDontChangeClick);
}

// A typed name is only ever a name: it must not lead the output files out of the output
// directory, nor make their creation fail half-way through a run.
QString TFormFixFilename::RefusalOf(const QString& name) {
  switch (FaultOfName(name.toStdString())) {
    case NameFault::None:
      break;
    case NameFault::Empty:
      return "Please enter a new filename.";
    case NameFault::PathSeparator:
      return "The new filename cannot contain \"/\" or \"\\\": the files are always created "
             "in the output directory.";
    case NameFault::ParentReference:
      return "The new filename cannot contain \"..\".";
    case NameFault::ForbiddenCharacter:
      return "The new filename cannot contain control characters or any of < > : \" | ? *";
  }
  return {};
}

void TFormFixFilename::ButtonUseNewFilenameClick() {
  const QString name = EditNewFileName->text();
  const QString refusal = RefusalOf(name);
  if (!refusal.isEmpty()) {
    QMessageBox::critical(this, "Error", refusal);
    EditNewFileName->setFocus();
    return;
  }
  handOffName_->setText(name + ".gml");
  QApplication::processEvents();
  accept();
}

void TFormFixFilename::ButtonDontChangeClick() { reject(); }

}  // namespace quarvel
