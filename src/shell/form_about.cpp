#include "shell/form_about.h"

#include <QLabel>
#include <QPushButton>

namespace quarvel {

namespace {

QLabel* AboutLabel(const QString& text, const QRect& geometry, const QFont& font, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  label->setGeometry(geometry);
  return label;
}

}  // namespace

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
  setObjectName("TFormAbout");
  setWindowTitle("About QUARVEL");
  // A fixed single border without caption buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(298, 170);
  setModal(true);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  ProgramIcon = new QLabel(this);
  ProgramIcon->setObjectName("ProgramIcon");
  ProgramIcon->setPixmap(QPixmap(":/quarvel/quarvel-icon.png"));
  ProgramIcon->setGeometry(16, 16, 32, 32);

  QFont title("Arial");
  title.setPixelSize(16);
  title.setBold(true);
  QFont bold = font();
  bold.setBold(true);
  ProductName = AboutLabel("QUARVEL", QRect(64, 16, 220, 22), title, this);
  ProductName->setObjectName("ProductName");
  Comments =
      AboutLabel("OS MasterMap to MapInfo MIF/MID translator", QRect(64, 44, 230, 18), bold, this);
  Comments->setObjectName("Comments");
  Version = AboutLabel("Version 2.0", QRect(64, 66, 220, 18), bold, this);
  Version->setObjectName("Version");
  BuildNumber = AboutLabel("2.0.1.8", QRect(64, 86, 220, 18), font(), this);
  BuildNumber->setObjectName("BuildNumber");

  ButtonOK = new QPushButton("&OK", this);
  ButtonOK->setObjectName("ButtonOK");
  ButtonOK->setGeometry(112, 130, 75, 25);
  ButtonOK->setDefault(true);
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace quarvel
