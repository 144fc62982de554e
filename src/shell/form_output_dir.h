// The output folder dialog: browses drives and folders and sets the main window's output
// directory, optionally storing it as the default for the next start.
#pragma once

#include <QDialog>

#include "shell/qt_form.h"
#include "shell_model/dialogs.h"

class QComboBox;
class QFileSystemModel;
class QLabel;
class QModelIndex;
class QPushButton;
class QTreeView;

namespace quarvel {

// The folder itself when it exists, else its nearest existing parent.
QString NearestExistingFolder(const QString& path);

class TFormOutputDir : public QtForm<QDialog> {
  Q_OBJECT

 public:
  // main is the main window, whose EditOutputDirectory the dialog sets.
  TFormOutputDir(shell::FormView& main, const shell::SettingsFile& settings, QWidget* parent);

  // The folder highlighted in the directory list: the one OK takes.
  const QString& CurrentDirectory() const { return currentDirectory_; }
  // Where the list opens on its first showing without an output folder.
  static QString DocumentsFolder();
  // Opens path in the directory list (its nearest existing folder when it is gone); false
  // when nothing of it exists.
  bool OpenDirectory(const QString& path);

  QLabel* Label1;
  QTreeView* DirectoryListBox1;
  QLabel* Label2;
  QComboBox* DriveComboBox1;
  QPushButton* BitBtnOK;
  QPushButton* BitBtnDefault;
  QLabel* Label3;

 public Q_SLOTS:
  void DriveComboBox1Change(int index);
  void BitBtnOKClick();
  void BitBtnDefaultClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void DirectoryListBox1Activated(const QModelIndex& index);
  void DirectoryListBox1Change(const QModelIndex& index);

  shell::OutputDirModel model_;
  QFileSystemModel* folders_;
  QString currentDirectory_;
};

}  // namespace quarvel
