// The main window: Qt's widgets for the model's main form. What the window shows, enables and
// stores is decided by shell::MainWindowModel; this class builds the widgets from the form's
// table, forwards their events and shows what the model asks for.
#pragma once

#include <QWidget>
#include <memory>

#include "shell/qt_form.h"
#include "shell/settings_file.h"
#include "shell_model/main_window_model.h"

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

class TFormAbout;
class TFormFixFilename;
class TFormMergeName;
class TFormOutputDir;

class TFormMain : public QtForm<QWidget>, public shell::MainWindowView {
  Q_OBJECT

 public:
  static constexpr int kSplashMilliseconds = shell::kSplashMilliseconds;

  // clock times the refreshes of the display during a run (see shell::MainWindowModel).
  explicit TFormMain(SettingsFile settings, int splashMilliseconds = kSplashMilliseconds,
                     shell::MainWindowModel::Clock clock = std::chrono::steady_clock::now);
  ~TFormMain() override;

  // Replaces the file list by files, sorted as the list sorts.
  void SetFileList(const QStringList& files);
  QStringList FileList() const;

  void ShowProgress(std::int64_t lineIndex, std::int64_t lineCount, double fraction);
  bool StopRequested() const { return model_->StopRequested(); }
  bool Running() const { return model_->Running(); }

  const SettingsFile& Settings() const { return settings_; }
  QString HelpFile() const { return FromUtf8(model_->HelpFile()); }

  // The view the model drives.
  void SetFormEnabled(bool enabled) override { setEnabled(enabled); }
  void SetFileItems(const std::vector<std::string>& files) override;
  std::vector<std::string> FileItems() const override;
  void SetProgress(int value, int maximum) override;
  void SetStatusText(const std::string& text) override;
  void SetWaitCursor(bool wait) override;
  bool AskYesNo(const std::string& text) override;
  char DecimalPoint() const override;
  void CloseWindow() override { close(); }
  std::optional<std::vector<std::string>> AskInputFiles() override;
  std::optional<std::string> AskLayerSetFile(const std::string& folder) override;
  void ShowOutputDirForm() override;
  void ShowFixFilenameForm() override;
  std::optional<std::string> ShowMergeNameForm() override;
  void ShowAboutForm() override;
  void OpenHelp(const std::string& helpFile) override;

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
  void BitBtnUpdateClick();
  void BitBtnNewFileClick();
  void BitBtnHelpClick();
  void BitBtnAboutClick();
  void BitBtnCloseClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Files and folders dropped from a file manager join the list (see the model).
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FindControls();

  SettingsFile settings_;
  std::unique_ptr<shell::MainWindowModel> model_;
  bool waitCursor_ = false;
};

}  // namespace quarvel
