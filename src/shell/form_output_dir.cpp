/*
 * Lets the user pick an output folder from a directory tree or a drive list. What is picked ends
 * up in currentDirectory_, with native separators, and the two buttons hand that string to the
 * model, which acts on it. Activating a folder, choosing a drive and showing the dialog go through
 * OpenDirectory, which moves the tree; plain highlighting only updates the string.
 */
#include "shell/form_output_dir.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeView>

namespace quarvel {

QString NearestExistingFolder(const QString& path) {
  return FromUtf8(shell::NearestExistingFolder(ToUtf8(path)));
}

TFormOutputDir::TFormOutputDir(shell::FormView& main, const shell::SettingsFile& settings,
                               QWidget* parent)
    : QtForm<QDialog>(parent), model_(*this, main, settings) {
  BuildForm(shell::OutputDirForm(), this);
  setModal(true);
  Label1 = findChild<QLabel*>("Label1");
  DirectoryListBox1 = findChild<QTreeView*>("DirectoryListBox1");
  Label2 = findChild<QLabel*>("Label2");
  DriveComboBox1 = findChild<QComboBox*>("DriveComboBox1");
  BitBtnOK = findChild<QPushButton*>("BitBtnOK");
  BitBtnDefault = findChild<QPushButton*>("BitBtnDefault");
  Label3 = findChild<QLabel*>("Label3");

  folders_ = new QFileSystemModel(this);
  folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  // An empty root path makes the model cover the whole file system, so the tree is not confined to
  // one drive.
  folders_->setRootPath(QString());
  DirectoryListBox1->setModel(folders_);
  DirectoryListBox1->setHeaderHidden(true);
  // Column 0 holds the names; size, type and date are hidden.
  for (int column = 1; column < folders_->columnCount(); ++column) {
    DirectoryListBox1->hideColumn(column);
  }
  // A folder highlighted (one click, or the arrow keys) is the one OK takes; a double click or
  // Enter opens it.
  DirectoryListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  // The view's own toggle on a double click would work against the expand() in OpenDirectory and
  // could fold the folder again.
  DirectoryListBox1->setExpandsOnDoubleClick(false);
  for (const QFileInfo& drive : QDir::drives()) {
    DriveComboBox1->addItem(QDir::toNativeSeparators(drive.absoluteFilePath()));
  }

  connect(DirectoryListBox1, &QTreeView::activated, this,
          &TFormOutputDir::DirectoryListBox1Activated);
  // setModel() gives the view a new selection model, so this connection has to come after it.
  connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TFormOutputDir::DirectoryListBox1Change);
  // activated reports only the user's own choices, so setCurrentIndex() in OpenDirectory does not
  // come back here as a drive change.
  connect(DriveComboBox1, &QComboBox::activated, this, &TFormOutputDir::DriveComboBox1Change);
  connect(BitBtnOK, &QPushButton::clicked, this, &TFormOutputDir::BitBtnOKClick);
  connect(BitBtnDefault, &QPushButton::clicked, this, &TFormOutputDir::BitBtnDefaultClick);
}

QString TFormOutputDir::DocumentsFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return documents.isEmpty() ? QDir::homePath() : documents;
}

bool TFormOutputDir::OpenDirectory(const QString& path) {
  const QString folder = NearestExistingFolder(path);
  // Both failures return before currentDirectory_ is touched, so the last folder stays the one OK
  // takes.
  if (folder.isEmpty()) return false;
  const QModelIndex index = folders_->index(folder);
  if (!index.isValid()) return false;
  // Set directly because currentChanged is not emitted when the folder is already the current one.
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
  // An empty answer from the model leaves the tree and currentDirectory_ as they were.
  const std::string folder =
      model_.FolderToOpen(ToUtf8(currentDirectory_), ToUtf8(DocumentsFolder()));
  if (!folder.empty()) OpenDirectory(FromUtf8(folder));
}

void TFormOutputDir::DirectoryListBox1Change(const QModelIndex& index) {
  if (index.isValid()) currentDirectory_ = QDir::toNativeSeparators(folders_->filePath(index));
}

void TFormOutputDir::DirectoryListBox1Activated(const QModelIndex& index) {
  OpenDirectory(folders_->filePath(index));
}

void TFormOutputDir::DriveComboBox1Change(int index) {
  // A drive that cannot be read (no medium) leaves the list where it was.
  const QString drive = DriveComboBox1->itemText(index);
  if (QFileInfo(drive).isReadable()) OpenDirectory(drive);
}

void TFormOutputDir::BitBtnOKClick() { model_.OkClick(ToUtf8(currentDirectory_)); }

void TFormOutputDir::BitBtnDefaultClick() { model_.DefaultClick(ToUtf8(currentDirectory_)); }

}  // namespace quarvel
