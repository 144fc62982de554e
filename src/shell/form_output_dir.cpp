#include "shell/form_output_dir.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>

#include "shell/settings_file.h"

namespace quarvel {

QString NearestExistingFolder(const QString& path) {
  QString folder = QFileInfo(path).absoluteFilePath();
  while (!QFileInfo(folder).isDir()) {
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent == folder) return {};
    folder = parent;
  }
  return QDir::cleanPath(folder);
}

TFormOutputDir::TFormOutputDir(QLineEdit* outputDirectory, const SettingsFile* settings,
                               QWidget* parent)
    : QDialog(parent), outputDirectory_(outputDirectory), settings_(settings) {
  setObjectName("TFormOutputDir");
  setWindowTitle("Select Output Directory");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(307, 262);
  setModal(true);

  Label1 = new QLabel("Output directory:", this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(8, 8, 180, 16);

  folders_ = new QFileSystemModel(this);
  folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  folders_->setRootPath(QString());
  DirectoryListBox1 = new QTreeView(this);
  DirectoryListBox1->setObjectName("DirectoryListBox1");
  DirectoryListBox1->setGeometry(8, 26, 180, 180);
  DirectoryListBox1->setToolTip("Select output directory");
  DirectoryListBox1->setModel(folders_);
  DirectoryListBox1->setHeaderHidden(true);
  for (int column = 1; column < folders_->columnCount(); ++column) {
    DirectoryListBox1->hideColumn(column);
  }
  // A click only highlights; the open folder is the selected one, opened by double click or
  // Enter.
  DirectoryListBox1->setSelectionMode(QAbstractItemView::NoSelection);
  DirectoryListBox1->setExpandsOnDoubleClick(false);

  Label2 = new QLabel("Drive:", this);
  Label2->setObjectName("Label2");
  Label2->setGeometry(8, 212, 180, 16);
  DriveComboBox1 = new QComboBox(this);
  DriveComboBox1->setObjectName("DriveComboBox1");
  DriveComboBox1->setGeometry(8, 230, 180, 22);
  DriveComboBox1->setToolTip("Select output drive");
  for (const QFileInfo& drive : QDir::drives()) {
    DriveComboBox1->addItem(QDir::toNativeSeparators(drive.absoluteFilePath()));
  }

  BitBtnOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "&OK", this);
  BitBtnOK->setObjectName("BitBtnOK");
  BitBtnOK->setGeometry(200, 26, 99, 25);
  BitBtnOK->setToolTip("Select this output directory");
  BitBtnOK->setDefault(true);
  BitBtnDefault = new QPushButton("Set as &Default", this);
  BitBtnDefault->setObjectName("BitBtnDefault");
  BitBtnDefault->setGeometry(200, 58, 99, 25);
  BitBtnDefault->setToolTip("Select this directory and set as default");
  Label3 = new QLabel(
      "Select a drive and folder for output files. Filenames will be created automatically.", this);
  Label3->setObjectName("Label3");
  Label3->setWordWrap(true);
  Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label3->setGeometry(200, 96, 99, 110);

  connect(DirectoryListBox1, &QTreeView::activated, this,
          &TFormOutputDir::DirectoryListBox1Activated);
  connect(DriveComboBox1, &QComboBox::activated, this, &TFormOutputDir::DriveComboBox1Change);
  connect(BitBtnOK, &QPushButton::clicked, this, &TFormOutputDir::BitBtnOKClick);
  connect(BitBtnDefault, &QPushButton::clicked, this, &TFormOutputDir::BitBtnDefaultClick);

  OpenDirectory(QDir::currentPath());
}

bool TFormOutputDir::OpenDirectory(const QString& path) {
  const QString folder = NearestExistingFolder(path);
  if (folder.isEmpty()) return false;
  const QModelIndex index = folders_->index(folder);
  if (!index.isValid()) return false;
  currentDirectory_ = QDir::toNativeSeparators(folder);
  DirectoryListBox1->expand(index);
  DirectoryListBox1->setCurrentIndex(index);
  DirectoryListBox1->selectionModel()->select(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  DirectoryListBox1->scrollTo(index);
  const int drive = DriveComboBox1->findText(
      QDir::toNativeSeparators(QFileInfo(folder).absoluteDir().rootPath()));
  if (drive >= 0) DriveComboBox1->setCurrentIndex(drive);
  return true;
}

void TFormOutputDir::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TFormOutputDir::FormShow() {
  const QString wanted = outputDirectory_->text();
  if (!wanted.isEmpty()) OpenDirectory(wanted);
}

void TFormOutputDir::DirectoryListBox1Activated(const QModelIndex& index) {
  OpenDirectory(folders_->filePath(index));
}

void TFormOutputDir::DriveComboBox1Change(int index) {
  // A drive that cannot be read (no medium) leaves the list where it was.
  const QString drive = DriveComboBox1->itemText(index);
  if (QFileInfo(drive).isReadable()) OpenDirectory(drive);
}

void TFormOutputDir::BitBtnOKClick() {
  outputDirectory_->setText(currentDirectory_);
  accept();
}

void TFormOutputDir::BitBtnDefaultClick() {
  outputDirectory_->setText(currentDirectory_);
  if (!settings_->WriteDefaultPath(currentDirectory_)) {
    QMessageBox::warning(this, "Warning",
                         "The default directory could not be stored in the settings file " +
                             QDir::toNativeSeparators(settings_->Path()) + ".");
  }
  accept();
}

}  // namespace quarvel
