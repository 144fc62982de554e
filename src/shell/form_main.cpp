#include "shell/form_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <climits>
#include <thread>

#include "merge/merge_run.h"
#include "shell/form_about.h"
#include "shell/form_fix_filename.h"
#include "shell/form_merge_name.h"
#include "shell/form_output_dir.h"

// The pictures are compiled into the window's library, whose resources are not registered
// by themselves.
static void InitShellResources() { Q_INIT_RESOURCE(quarvel); }

namespace quarvel {

namespace {

// The statistics labels: caption at start, caption after New File, counter shown.
struct StatisticsLine {
  QLabel* TFormMain::*label;
  const char* name;
  const char* caption;
  const char* resetCaption;
  std::int64_t RunCounters::*counter;
  QPoint place;
};

const std::array kStatisticsLines = {
    StatisticsLine{&TFormMain::LabelNumOfLinesRead,
                   "LabelNumOfLinesRead",
                   "Number of lines read: ",
                   "Number of lines read: ",
                   &RunCounters::linesRead,
                   {12, 22}},
    StatisticsLine{&TFormMain::LabelPolys,
                   "LabelPolys",
                   "Polygon objects created:  ",
                   "Polygon objects created: ",
                   &RunCounters::polygonObjects,
                   {12, 42}},
    StatisticsLine{&TFormMain::LabelLines,
                   "LabelLines",
                   "Line objects created: ",
                   "Line objects created: ",
                   &RunCounters::lineObjects,
                   {12, 62}},
    StatisticsLine{&TFormMain::LabelPoints,
                   "LabelPoints",
                   "Point objects created: ",
                   "Point objects created: ",
                   &RunCounters::pointObjects,
                   {12, 82}},
    StatisticsLine{&TFormMain::LabelText,
                   "LabelText",
                   "Text objects created: ",
                   "Text objects created: ",
                   &RunCounters::textObjects,
                   {270, 22}},
    StatisticsLine{&TFormMain::LabelCartoSymbols,
                   "LabelCartoSymbols",
                   "Cartographic symbols created:  ",
                   "Cartographic symbols created: ",
                   &RunCounters::symbolObjects,
                   {270, 42}},
    StatisticsLine{&TFormMain::LabelTotalDMs,
                   "LabelTotalDMs",
                   "Departed members listed:  ",
                   "Departed members listed: ",
                   &RunCounters::departedMembers,
                   {270, 62}},
};

QFont WindowFont() {
  QFont font("MS Sans Serif");
  font.setPixelSize(11);
  if (QFontInfo(font).family() == "MS Sans Serif") return font;
  QFont fallback("Sans Serif");
  fallback.setStyleHint(QFont::SansSerif);
  fallback.setPointSize(8);
  return fallback;
}

template <typename Widget>
Widget* Place(Widget* widget, const char* name, const QRect& geometry) {
  widget->setObjectName(name);
  widget->setGeometry(geometry);
  return widget;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry,
                 bool bold = false) {
  auto* label = Place(new QLabel(caption, parent), name, geometry);
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  return label;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption,
                       const QString& hint, const QRect& geometry,
                       QStyle::StandardPixmap picture = QStyle::SP_CustomBase) {
  auto* button = Place(new QPushButton(caption, parent), name, geometry);
  button->setToolTip(hint);
  if (picture != QStyle::SP_CustomBase) button->setIcon(parent->style()->standardIcon(picture));
  return button;
}

QString FromEngine(const std::string& text) { return QFile::decodeName(text.c_str()); }

}  // namespace

TFormMain::TFormMain(SettingsFile settings, int splashMilliseconds)
    : settings_(std::move(settings)), host_(*this), conversion_(host_) {
  InitShellResources();
  setObjectName("TFormMain");
  setWindowTitle("QUARVEL");
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setWindowIcon(QIcon(":/quarvel/quarvel-icon.png"));
  setFont(WindowFont());
  setFixedSize(540, 322);
  CreateControls();
  CreateRunControls();
  CreateButtons();

  FormAbout = new TFormAbout(this);
  FormOutputDir = new TFormOutputDir(EditOutputDirectory, &settings_, this);
  FormFixFilename = new TFormFixFilename(LabelNewFilename, this);
  FormMergeName = new TFormMergeName(this);

  setEnabled(false);
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setSingleShot(true);
  Timer1->setInterval(splashMilliseconds);
  connect(Timer1, &QTimer::timeout, this, &TFormMain::Timer1Timer);
  Timer1->start();

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  FormCreate();
}

TFormMain::~TFormMain() = default;

void TFormMain::CreateControls() {
  Panel1 = Place(new QFrame(this), "Panel1", QRect(0, 0, 540, 45));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setAutoFillBackground(true);
  QPalette white = Panel1->palette();
  white.setColor(QPalette::Window, Qt::white);
  Panel1->setPalette(white);
  const QRect stateLine(10, 15, 520, 18);
  LabelSelect = NewLabel(Panel1, "LabelSelect", "Select a MasterMap file, then click Convert...",
                         stateLine, true);
  LabelLoading = NewLabel(Panel1, "LabelLoading", "Loading file - please wait...", stateLine, true);
  LabelTranslating = NewLabel(Panel1, "LabelTranslating", "Translating file... ", stateLine, true);
  LabelTranslationComplete = NewLabel(Panel1, "LabelTranslationComplete", "Translation complete!",
                                      QRect(10, 15, 520, 18), true);
  QFont bigger = LabelTranslationComplete->font();
  bigger.setPixelSize(13);
  LabelTranslationComplete->setFont(bigger);
  LabelNewFilename = NewLabel(Panel1, "LabelNewFilename", kNoChange, QRect(400, 2, 100, 12));
  for (QLabel* label :
       {LabelSelect, LabelLoading, LabelTranslating, LabelTranslationComplete, LabelNewFilename}) {
    label->hide();
  }

  GroupBoxOpenFile = Place(new QGroupBox(" OS Mastermap File(s): ", this), "GroupBoxOpenFile",
                           QRect(8, 52, 372, 200));
  ListBoxGMLFiles =
      Place(new QListWidget(GroupBoxOpenFile), "ListBoxGMLFiles", QRect(10, 20, 352, 70));
  BitBtnSelectFiles =
      NewButton(GroupBoxOpenFile, "BitBtnSelectFiles", "&Select File(s)...",
                "Select a MasterMap file", QRect(10, 96, 120, 25), QStyle::SP_DialogOpenButton);
  Label1 = NewLabel(GroupBoxOpenFile, "Label1", "Output Directory:  ", QRect(10, 128, 200, 16));
  EditOutputDirectory =
      Place(new QLineEdit(GroupBoxOpenFile), "EditOutputDirectory", QRect(10, 144, 262, 22));
  EditOutputDirectory->setReadOnly(true);
  EditOutputDirectory->setToolTip("Click the \"Change\" button to select a new directory");
  QPalette buttonFace = EditOutputDirectory->palette();
  buttonFace.setColor(QPalette::Base, buttonFace.color(QPalette::Button));
  EditOutputDirectory->setPalette(buttonFace);
  BitBtnDirectory =
      NewButton(GroupBoxOpenFile, "BitBtnDirectory", "&Change...", "Change the output directory",
                QRect(278, 142, 84, 25), QStyle::SP_DirIcon);
  CheckBoxDepartedMembers = Place(new QCheckBox("Create &Departed Members File", GroupBoxOpenFile),
                                  "CheckBoxDepartedMembers", QRect(10, 174, 250, 20));
  CheckBoxDepartedMembers->setToolTip("Create a list of departed members");
  // Beside Select File(s): the one free place in the group, and the choice is about the files.
  CheckBoxMerge = Place(new QCheckBox("&Merge into one layer set", GroupBoxOpenFile),
                        "CheckBoxMerge", QRect(140, 98, 222, 20));
  CheckBoxMerge->setToolTip(
      "Convert all the files into one layer set (NAME_ta.mif and so on) with each feature "
      "once: its highest version, or the first in file order when versions are equal");

  RadioGroupType =
      Place(new QGroupBox(" Type: ", this), "RadioGroupType", QRect(388, 52, 144, 100));
  RadioButtonTopo =
      Place(new QRadioButton("Topo", RadioGroupType), "RadioButtonTopo", QRect(14, 22, 120, 20));
  RadioButtonAddress = Place(new QRadioButton("Address", RadioGroupType), "RadioButtonAddress",
                             QRect(14, 46, 120, 20));
  RadioButtonITN =
      Place(new QRadioButton("ITN", RadioGroupType), "RadioButtonITN", QRect(14, 70, 120, 20));
  RadioButtonTopo->setChecked(true);
}

void TFormMain::CreateRunControls() {
  LabelProgress =
      NewLabel(this, "LabelProgress", "Translation progress:", QRect(16, 68, 300, 16), true);
  ProgressBarConvert = Place(new QProgressBar(this), "ProgressBarConvert", QRect(16, 88, 440, 18));
  ProgressBarConvert->setRange(0, 0);
  ProgressBarConvert->setTextVisible(false);
  LabelProgresspercent = NewLabel(this, "LabelProgresspercent", "0%", QRect(460, 88, 64, 18));
  LabelProgresspercent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LabelCoordsRead = NewLabel(this, "LabelCoordsRead", "Coordinates read:", QRect(16, 114, 150, 16));
  LabelCoordPairs = NewLabel(this, "LabelCoordPairs", "0", QRect(300, 114, 156, 16));
  LabelCoordPairs->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (QWidget* widget :
       std::initializer_list<QWidget*>{LabelProgress, ProgressBarConvert, LabelProgresspercent,
                                       LabelCoordsRead, LabelCoordPairs}) {
    widget->hide();
  }

  GroupBoxStats = Place(new QGroupBox(" MasterMap File Statistics: ", this), "GroupBoxStats",
                        QRect(8, 140, 524, 106));
  GroupBoxStats->hide();
  for (const StatisticsLine& line : kStatisticsLines) {
    QLabel* label =
        NewLabel(GroupBoxStats, line.name, line.caption, QRect(line.place, QSize(240, 16)));
    label->hide();
    this->*line.label = label;
  }
  LabelHiddenText = NewLabel(this, "LabelHiddenText", QString(), QRect(0, 0, 0, 0));
  LabelHiddenText->hide();
}

void TFormMain::CreateButtons() {
  StatusBar1 = Place(new QStatusBar(this), "StatusBar1", QRect(0, 303, 540, 19));
  StatusBar1->setSizeGripEnabled(false);
  LabelTitle =
      NewLabel(this, "LabelTitle", "OS MasterMap to MIF/MID Translator", QRect(10, 258, 300, 16));
  LabelVersion = NewLabel(this, "LabelVersion", "2.0", QRect(470, 258, 60, 16));
  LabelVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  BitBtnHelp = NewButton(this, "BitBtnHelp", "&Help", "How to use QUARVEL", QRect(8, 280, 75, 25),
                         QStyle::SP_DialogHelpButton);
  BitBtnAbout = NewButton(this, "BitBtnAbout", "&About QUARVEL", "About this program",
                          QRect(90, 280, 110, 25));
  BitBtnConvert = NewButton(this, "BitBtnConvert", "&Convert", "Convert the file",
                            QRect(292, 280, 75, 25), QStyle::SP_DialogApplyButton);
  BitBtnNewFile =
      NewButton(this, "BitBtnNewFile", "New File", "Select a new file", QRect(372, 280, 75, 25));
  BitBtnNewFile->hide();
  BitBtnClose = NewButton(this, "BitBtnClose", "&Close", "Close the prgram",
                          QRect(452, 280, 80, 25), QStyle::SP_DialogCloseButton);

  PanelSplash = Place(new QFrame(this), "PanelSplash", QRect(95, 60, 306, 206));
  PanelSplash->setFrameStyle(QFrame::Panel | QFrame::Raised);
  PanelSplash->setAutoFillBackground(true);
  QPalette grey = PanelSplash->palette();
  grey.setColor(QPalette::Window, Qt::lightGray);
  PanelSplash->setPalette(grey);
  auto* picture = Place(new QLabel(PanelSplash), "ImageSplash", QRect(3, 3, 300, 200));
  picture->setPixmap(QPixmap(":/quarvel/splash.png"));
  PanelSplash->hide();

  OpenDialogGML = new QFileDialog(this, "Open GML File");
  OpenDialogGML->setObjectName("OpenDialogGML");
  OpenDialogGML->setFileMode(QFileDialog::ExistingFiles);
  OpenDialogGML->setDefaultSuffix("gml");
  // Deliveries often come gzipped; the converter reads them as they are.
  OpenDialogGML->setNameFilters({"GML files [*.gml;*.gz] (*.gml *.gz)", "All Files [*.*] (*)"});
  OpenDialogGML->setOption(QFileDialog::DontUseNativeDialog);

  connect(BitBtnSelectFiles, &QPushButton::clicked, this, &TFormMain::BitBtnSelectFilesClick);
  connect(BitBtnDirectory, &QPushButton::clicked, this, &TFormMain::BitBtnDirectoryClick);
  connect(BitBtnConvert, &QPushButton::clicked, this, &TFormMain::BitBtnConvertClick);
  connect(BitBtnNewFile, &QPushButton::clicked, this, &TFormMain::BitBtnNewFileClick);
  connect(BitBtnHelp, &QPushButton::clicked, this, &TFormMain::BitBtnHelpClick);
  connect(BitBtnAbout, &QPushButton::clicked, this, &TFormMain::BitBtnAboutClick);
  connect(BitBtnClose, &QPushButton::clicked, this, &TFormMain::BitBtnCloseClick);
}

void TFormMain::FormCreate() {
  EditOutputDirectory->setText(settings_.ReadDefaultPath());
  // Beside the program as built, or with the documentation once installed.
  const QString folder = QCoreApplication::applicationDirPath();
  helpFile_ = folder + "/quarvel.html";
  const QString installed = folder + "/../share/doc/quarvel/quarvel.html";
  if (!QFileInfo::exists(helpFile_) && QFileInfo::exists(installed)) {
    helpFile_ = QDir::cleanPath(installed);
  }
}

void TFormMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (Timer1->isActive()) FormShow();
}

void TFormMain::FormShow() {
  PanelSplash->setGeometry(95, 60, 306, 206);
  PanelSplash->raise();
  PanelSplash->show();
}

void TFormMain::Timer1Timer() {
  PanelSplash->hide();
  LabelSelect->show();
  setEnabled(true);
  Timer1->stop();
}

void TFormMain::SetFileList(const QStringList& files) {
  std::vector<std::string> sorted;
  for (const QString& file : files) sorted.push_back(QFile::encodeName(file).toStdString());
  SortFileList(sorted);
  ListBoxGMLFiles->clear();
  for (const std::string& file : sorted) ListBoxGMLFiles->addItem(FromEngine(file));
}

QStringList TFormMain::FileList() const {
  QStringList files;
  for (int row = 0; row < ListBoxGMLFiles->count(); ++row) {
    files << ListBoxGMLFiles->item(row)->text();
  }
  return files;
}

void TFormMain::BitBtnSelectFilesClick() {
  if (OpenDialogGML->exec() == QDialog::Accepted) SetFileList(OpenDialogGML->selectedFiles());
}

void TFormMain::BitBtnDirectoryClick() { FormOutputDir->exec(); }

void TFormMain::BitBtnConvertClick() {
  if (running_) return;
  RunSettings& run = conversion_.Settings;
  run.files.clear();
  for (const QString& file : FileList()) run.files.push_back(QFile::encodeName(file).toStdString());
  run.outputDirectory = QFile::encodeName(EditOutputDirectory->text()).toStdString();
  run.product = RadioButtonAddress->isChecked() ? Product::Address
                : RadioButtonITN->isChecked()   ? Product::ITN
                                                : Product::Topo;
  run.departedMembers = CheckBoxDepartedMembers->isChecked();
  // The window reuses one conversion: a plain run must not write into a former run's set.
  ForgetMergedSet();
  // An empty list is reported by the run, as without merging.
  const bool merging = CheckBoxMerge->isChecked() && !run.files.empty();
  if (merging && !PrepareMergedSet()) return;
  if (!run.files.empty()) LabelSelect->hide();

  running_ = true;
  stopRequested_ = false;
  // The engine counts repeats over the conversion's life; this run's are the difference.
  const std::int64_t droppedBefore = conversion_.Stats().duplicatesDropped;
  const RunOutcome outcome = conversion_.ConvertFiles();
  running_ = false;
  const std::int64_t dropped = conversion_.Stats().duplicatesDropped - droppedBefore;
  ForgetMergedSet();
  EditOutputDirectory->setText(FromEngine(conversion_.OutputDirectory()));
  if (outcome.completed) {
    ShowStatistics();
    if (merging) ShowInformation("Duplicate features dropped: " + QString::number(dropped));
  }
  if (stopRequested_) close();
}

bool TFormMain::PrepareMergedSet() {
  if (FormMergeName->exec() != QDialog::Accepted) return false;
  // The survey reads every file once before the run shows anything.
  SetWaitCursor(true);
  StatusBar1->showMessage("Surveying the files for the merged layer set...");
  StatusBar1->repaint();
  const unsigned jobs = std::max(1U, std::thread::hardware_concurrency());
  plan_ = std::make_unique<MergePlan>();
  PrepareMerge(conversion_.Settings, QFile::encodeName(FormMergeName->SetName()).toStdString(),
               jobs, *plan_);
  StatusBar1->clearMessage();
  SetWaitCursor(false);
  return true;
}

void TFormMain::ForgetMergedSet() {
  RunSettings& run = conversion_.Settings;
  run.mergeName.clear();
  run.merge = nullptr;
  run.departedList = nullptr;
  // A delivery's index can be large; it is of no use once its run is over.
  plan_.reset();
}

void TFormMain::ShowStage(RunStage stage, const QString& text) {
  switch (stage) {
    case RunStage::Loading:
      LabelLoading->show();
      ShowConverting();
      LabelTranslating->clear();
      SetWaitCursor(true);
      break;
    case RunStage::Translating:
      SetWaitCursor(false);
      LabelTranslationComplete->hide();
      LabelLoading->hide();
      LabelTranslating->setText(text);
      LabelTranslating->show();
      break;
    case RunStage::ScanStarted:
      for (QWidget* widget :
           std::initializer_list<QWidget*>{LabelProgress, ProgressBarConvert, LabelProgresspercent,
                                           LabelCoordsRead, LabelCoordPairs}) {
        widget->show();
      }
      ProgressBarConvert->setValue(0);
      break;
    case RunStage::ClosingFiles:
      LabelTranslating->hide();
      LabelTranslationComplete->setText(text);
      LabelTranslationComplete->move(10, 15);
      LabelTranslationComplete->show();
      for (QWidget* widget : std::initializer_list<QWidget*>{LabelProgress, ProgressBarConvert,
                                                             LabelCoordsRead, LabelCoordPairs}) {
        widget->hide();
      }
      break;
    case RunStage::Completed:
      LabelTranslationComplete->setText(text);
      break;
    case RunStage::Failed:
      ShowFailed();
      break;
  }
}

void TFormMain::ShowConverting() {
  GroupBoxOpenFile->hide();
  RadioGroupType->hide();
  for (QWidget* button : {BitBtnConvert, BitBtnClose, BitBtnHelp, BitBtnAbout}) {
    button->setEnabled(false);
  }
}

void TFormMain::ShowFailed() {
  SetWaitCursor(false);
  for (QWidget* button : {BitBtnConvert, BitBtnClose, BitBtnHelp, BitBtnAbout}) {
    button->setEnabled(true);
  }
}

void TFormMain::ShowStatistics() {
  const RunCounters& stats = conversion_.Stats();
  for (const StatisticsLine& line : kStatisticsLines) {
    QLabel* label = this->*line.label;
    label->setText(label->text() + QString::number(stats.*line.counter));
    label->setVisible(line.label != &TFormMain::LabelTotalDMs ||
                      CheckBoxDepartedMembers->isChecked());
  }
  GroupBoxStats->show();
  QApplication::processEvents();
  BitBtnNewFile->move(292, 280);
  BitBtnNewFile->show();
  BitBtnConvert->setEnabled(true);
  BitBtnConvert->hide();
  for (QWidget* button : {BitBtnClose, BitBtnHelp, BitBtnAbout}) button->setEnabled(true);
}

void TFormMain::ShowProgress(std::int64_t lineIndex, std::int64_t lineCount, double fraction) {
  constexpr int kFractionSteps = 1000;
  if (lineCount > 0 && lineCount <= INT_MAX) {
    ProgressBarConvert->setRange(0, static_cast<int>(lineCount));
    ProgressBarConvert->setValue(static_cast<int>(std::min(lineIndex, lineCount)));
  } else {
    // Lines not known in advance (compressed input): the bar follows the bytes read.
    ProgressBarConvert->setRange(0, kFractionSteps);
    ProgressBarConvert->setValue(static_cast<int>(fraction * kFractionSteps));
  }
  const double percent =
      lineCount > 0 ? 100.0 * static_cast<double>(lineIndex) / static_cast<double>(lineCount)
                    : 100.0 * fraction;
  LabelProgresspercent->setText(QLocale().toString(percent, 'f', 1) + " %");
}

void TFormMain::ShowCoordinatePairs(std::int64_t pairs) {
  LabelCoordPairs->setText(QString::number(pairs));
}

void TFormMain::ShowMessage(MessageKind kind, const QString& text) {
  if (kind == MessageKind::Error) {
    QMessageBox::critical(this, "Error", text);
  } else {
    QMessageBox::warning(this, "Warning", text);
  }
}

void TFormMain::ShowInformation(const QString& text) {
  QMessageBox::information(this, "Information", text);
}

void TFormMain::SetWaitCursor(bool wait) {
  if (wait == waitCursor_) return;
  if (wait) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
  waitCursor_ = wait;
}

void TFormMain::BitBtnNewFileClick() {
  BitBtnConvert->show();
  LabelTranslationComplete->hide();
  BitBtnDirectory->show();
  BitBtnNewFile->hide();
  GroupBoxOpenFile->show();
  RadioGroupType->show();
  ListBoxGMLFiles->clear();
  LabelSelect->show();
  GroupBoxStats->hide();
  LabelCoordPairs->setText("0");
  for (const StatisticsLine& line : kStatisticsLines) {
    (this->*line.label)->hide();
    (this->*line.label)->setText(line.resetCaption);
  }
  conversion_.ResetRunTotals();
}

void TFormMain::BitBtnHelpClick() {
  if (!QFileInfo::exists(helpFile_)) {
    ShowMessage(MessageKind::Error,
                "The help file " + QDir::toNativeSeparators(helpFile_) + " was not found.");
    return;
  }
  if (HelpViewer == nullptr) {
    HelpViewer = new QDialog(this);
    HelpViewer->setObjectName("HelpViewer");
    HelpViewer->setWindowTitle("QUARVEL Help");
    HelpViewer->resize(520, 420);
    auto* page = new QTextBrowser(HelpViewer);
    page->setObjectName("HelpPage");
    auto* layout = new QVBoxLayout(HelpViewer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
  }
  auto* page = HelpViewer->findChild<QTextBrowser*>("HelpPage");
  page->setSource(QUrl::fromLocalFile(helpFile_));
  page->home();
  HelpViewer->show();
  HelpViewer->raise();
}

void TFormMain::BitBtnAboutClick() { FormAbout->exec(); }

void TFormMain::BitBtnCloseClick() { close(); }

void TFormMain::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The close box stays usable during a run: it stops the run, and the window closes once
    // the current file's outputs are closed.
    const auto answer = QMessageBox::question(
        this, "QUARVEL", "A conversion is in progress. Stop it and close QUARVEL?",
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes && running_) {
      stopRequested_ = true;
      conversion_.RequestStop();
    }
    event->ignore();
    return;
  }
  FormClose();
  if (HelpViewer != nullptr) HelpViewer->close();
  event->accept();
}

void TFormMain::FormClose() {
  if (!settings_.WriteDefaultPath(EditOutputDirectory->text())) {
    ShowMessage(MessageKind::Warning,
                "The output directory could not be stored in the "
                "settings file " +
                    QDir::toNativeSeparators(settings_.Path()) + ".");
  }
}

}  // namespace quarvel
