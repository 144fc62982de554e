// The main window: the file list, the output directory, the product, Convert, the run's
// progress and statistics, New File, About, Help and Close.
#pragma once

#include <QWidget>
#include <memory>

#include "engine/conversion.h"
#include "shell/qt_host.h"
#include "shell/settings_file.h"

class QCheckBox;
class QDialog;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTimer;

namespace quarvel {

struct MergePlan;
class TFormAbout;
class TFormFixFilename;
class TFormMergeName;
class TFormOutputDir;

class TFormMain : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSplashMilliseconds = 3000;

  explicit TFormMain(SettingsFile settings, int splashMilliseconds = kSplashMilliseconds);
  ~TFormMain() override;

  // Replaces the file list by files, sorted as the list sorts.
  void SetFileList(const QStringList& files);
  QStringList FileList() const;

  // What the run shows (called through the host).
  void ShowStage(RunStage stage, const QString& text);
  void ShowProgress(std::int64_t lineIndex, std::int64_t lineCount, double fraction);
  void ShowCoordinatePairs(std::int64_t pairs);
  void ShowMessage(MessageKind kind, const QString& text);
  bool StopRequested() const { return stopRequested_; }
  bool Running() const { return running_; }

  const SettingsFile& Settings() const { return settings_; }
  const QString& HelpFile() const { return helpFile_; }

  QFrame* Panel1;
  QLabel* LabelSelect;
  QLabel* LabelLoading;
  QLabel* LabelTranslating;
  QLabel* LabelTranslationComplete;
  QLabel* LabelNewFilename;
  QGroupBox* GroupBoxOpenFile;
  QListWidget* ListBoxGMLFiles;
  QPushButton* BitBtnSelectFiles;
  QLabel* Label1;
  QLineEdit* EditOutputDirectory;
  QPushButton* BitBtnDirectory;
  QCheckBox* CheckBoxDepartedMembers;
  QCheckBox* CheckBoxMerge;
  QGroupBox* RadioGroupType;
  QRadioButton* RadioButtonTopo;
  QRadioButton* RadioButtonAddress;
  QRadioButton* RadioButtonITN;
  QLabel* LabelProgress;
  QProgressBar* ProgressBarConvert;
  QLabel* LabelProgresspercent;
  QLabel* LabelCoordsRead;
  QLabel* LabelCoordPairs;
  QGroupBox* GroupBoxStats;
  QLabel* LabelNumOfLinesRead;
  QLabel* LabelPolys;
  QLabel* LabelLines;
  QLabel* LabelPoints;
  QLabel* LabelText;
  QLabel* LabelCartoSymbols;
  QLabel* LabelTotalDMs;
  QLabel* LabelHiddenText;
  QLabel* LabelTitle;
  QLabel* LabelVersion;
  QStatusBar* StatusBar1;
  QPushButton* BitBtnHelp;
  QPushButton* BitBtnAbout;
  QPushButton* BitBtnConvert;
  QPushButton* BitBtnNewFile;
  QPushButton* BitBtnClose;
  QFrame* PanelSplash;
  QTimer* Timer1;
  QFileDialog* OpenDialogGML;
  QDialog* HelpViewer = nullptr;

  TFormAbout* FormAbout;
  TFormOutputDir* FormOutputDir;
  TFormFixFilename* FormFixFilename;
  TFormMergeName* FormMergeName;

 public Q_SLOTS:
  void Timer1Timer();
  void BitBtnSelectFilesClick();
  void BitBtnDirectoryClick();
  void BitBtnConvertClick();
  void BitBtnNewFileClick();
  void BitBtnHelpClick();
  void BitBtnAboutClick();
  void BitBtnCloseClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void CreateRunControls();
  void CreateButtons();
  void FormCreate();
  void FormShow();
  void FormClose();
  void ShowConverting();
  void ShowFailed();
  void ShowStatistics();
  void SetWaitCursor(bool wait);
  // Asks for the merged set's name and surveys the files for it; false when the user cancels.
  bool PrepareMergedSet();
  void ForgetMergedSet();
  void ShowInformation(const QString& text);

  SettingsFile settings_;
  QString helpFile_;
  QtHost host_;
  Conversion conversion_;
  std::unique_ptr<MergePlan> plan_;  // what a merged run keeps, alive for the run
  bool running_ = false;
  bool stopRequested_ = false;
  bool waitCursor_ = false;
};

}  // namespace quarvel
