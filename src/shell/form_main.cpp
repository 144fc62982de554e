/*
 * Puts the conversion window on screen and acts as the view of shell::MainWindowModel. Clicks,
 * drops, the splash timeout and close requests go to model_, while the view methods fill the file
 * list, move the progress bar, ask questions and open dialogs. The constructor's order carries the
 * rest: resources, form, control pointers, model, dialogs, timer. Text is UTF-8 std::string on the
 * model's side and QString on Qt's, and is converted here. The list box itself holds the file
 * names that are read back later.
 */
#include "shell/form_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "shell/form_about.h"
#include "shell/form_fix_filename.h"
#include "shell/form_merge_name.h"
#include "shell/form_output_dir.h"

// The pictures are compiled into the window's library, whose resources are not registered
// by themselves.
static void InitShellResources() { Q_INIT_RESOURCE(quarvel); }

namespace quarvel {

namespace {

// Qt silently substitutes a font that is not installed. QFontInfo tells the family really used, so
// a difference from the one asked for means it is missing, and a generic sans serif at 8 points is
// taken instead.
QFont WindowFont() {
  QFont font(QString::fromLatin1(shell::kWindowFontFamily.data(),
                                 static_cast<qsizetype>(shell::kWindowFontFamily.size())));
  font.setPixelSize(shell::kWindowFontPixels);
  if (QFontInfo(font).family() == font.family()) return font;
  QFont fallback("Sans Serif");
  fallback.setStyleHint(QFont::SansSerif);
  fallback.setPointSize(8);
  return fallback;
}

// The local files and folders a drag carries, as UTF-8 paths.
std::vector<std::string> DroppedPaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    // Web links and other remote URLs are dropped, so a drag carrying only those gives an empty
    // list, which both drag handlers refuse.
    if (url.isLocalFile()) paths.push_back(ToUtf8(url.toLocalFile()));
  }
  return paths;
}

// Finds a control by object name and widget class. With assertions on, a name missing from the
// form or borne by another class stops here, close to the cause, rather than at the first use of a
// null pointer.
template <typename Widget>
Widget* Child(const QWidget* form, const char* name) {
  auto* widget = form->findChild<Widget*>(name);
  Q_ASSERT(widget != nullptr);
  return widget;
}

}  // namespace

TFormMain::TFormMain(SettingsFile settings, int splashMilliseconds,
                     shell::MainWindowModel::Clock clock)
    : settings_(std::move(settings)) {
  // Must come before the first ":/" path is read; until the resources are registered, the icon and
  // the splash picture would load as empty images.
  InitShellResources();
  setWindowIcon(QIcon(":/quarvel/quarvel-icon.png"));
  setFont(WindowFont());
  BuildForm(shell::MainForm(), this);
  FindControls();
  qobject_cast<QLabel*>(findChild<QWidget*>("ImageSplash"))
      ->setPixmap(QPixmap(":/quarvel/splash.png"));

  OpenDialogGML = new QFileDialog(this, "Open GML File");
  OpenDialogGML->setObjectName("OpenDialogGML");
  OpenDialogGML->setFileMode(QFileDialog::ExistingFiles);
  OpenDialogGML->setDefaultSuffix("gml");
  // Deliveries often come gzipped or named .xml; the converter reads them as they are.
  OpenDialogGML->setNameFilters(
      {"GML files [*.gml;*.xml;*.gz] (*.gml *.xml *.gz)", "All Files [*.*] (*)"});
  OpenDialogGML->setOption(QFileDialog::DontUseNativeDialog);

  setAcceptDrops(true);
  connect(BitBtnSelectFiles, &QPushButton::clicked, this, &TFormMain::BitBtnSelectFilesClick);
  connect(BitBtnDirectory, &QPushButton::clicked, this, &TFormMain::BitBtnDirectoryClick);
  connect(BitBtnConvert, &QPushButton::clicked, this, &TFormMain::BitBtnConvertClick);
  connect(Child<QPushButton>(this, "BitBtnUpdate"), &QPushButton::clicked, this,
          &TFormMain::BitBtnUpdateClick);
  connect(BitBtnNewFile, &QPushButton::clicked, this, &TFormMain::BitBtnNewFileClick);
  connect(BitBtnHelp, &QPushButton::clicked, this, &TFormMain::BitBtnHelpClick);
  connect(BitBtnAbout, &QPushButton::clicked, this, &TFormMain::BitBtnAboutClick);
  connect(BitBtnClose, &QPushButton::clicked, this, &TFormMain::BitBtnCloseClick);

  // The model gets this window as its view, so the control pointers must be set by now. The slots
  // connected above use model_ too, but clicks arrive only once the event loop runs.
  model_ = std::make_unique<shell::MainWindowModel>(
      *this, settings_.Model(),
      shell::LocateHelpFile(ToUtf8(QCoreApplication::applicationDirPath())), std::move(clock));
  // The dialogs are made once and reused at each opening. As children they are deleted by the
  // QWidget base, after settings_ and model_ are gone, so their destructors must not use either.
  FormAbout = new TFormAbout(this);
  FormOutputDir = new TFormOutputDir(*this, settings_.Model(), this);
  FormFixFilename = new TFormFixFilename(*this, this);
  FormMergeName = new TFormMergeName(this);

  // Runs for the splash time. Beyond timing, its active state tells showEvent whether the splash
  // is still due.
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setSingleShot(true);
  Timer1->setInterval(splashMilliseconds);
  connect(Timer1, &QTimer::timeout, this, &TFormMain::Timer1Timer);
  Timer1->start();

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Both centres are taken from the top left corner: on a free area of 1920 by 1040 at the
    // origin, a window of 800 by 600 moves to (959 - 399, 519 - 299), which is (560, 220).
    move(screen->availableGeometry().center() - rect().center());
  }
  // Comes last, so that whatever the model asks of its view finds the controls, dialogs and timer
  // in place.
  model_->FormCreate();
}

TFormMain::~TFormMain() = default;

// Has to run after BuildForm, which makes the controls, and before code that uses the pointers. A
// control renamed in the form must be renamed here too.
void TFormMain::FindControls() {
  Panel1 = Child<QFrame>(this, "Panel1");
  LabelSelect = Child<QLabel>(this, "LabelSelect");
  LabelLoading = Child<QLabel>(this, "LabelLoading");
  LabelTranslating = Child<QLabel>(this, "LabelTranslating");
  LabelTranslationComplete = Child<QLabel>(this, "LabelTranslationComplete");
  LabelNewFilename = Child<QLabel>(this, "LabelNewFilename");
  GroupBoxOpenFile = Child<QGroupBox>(this, "GroupBoxOpenFile");
  ListBoxGMLFiles = Child<QListWidget>(this, "ListBoxGMLFiles");
  BitBtnSelectFiles = Child<QPushButton>(this, "BitBtnSelectFiles");
  Label1 = Child<QLabel>(this, "Label1");
  EditOutputDirectory = Child<QLineEdit>(this, "EditOutputDirectory");
  BitBtnDirectory = Child<QPushButton>(this, "BitBtnDirectory");
  CheckBoxDepartedMembers = Child<QCheckBox>(this, "CheckBoxDepartedMembers");
  CheckBoxMerge = Child<QCheckBox>(this, "CheckBoxMerge");
  RadioGroupType = Child<QGroupBox>(this, "RadioGroupType");
  RadioButtonTopo = Child<QRadioButton>(this, "RadioButtonTopo");
  RadioButtonAddress = Child<QRadioButton>(this, "RadioButtonAddress");
  RadioButtonITN = Child<QRadioButton>(this, "RadioButtonITN");
  LabelProgress = Child<QLabel>(this, "LabelProgress");
  ProgressBarConvert = Child<QProgressBar>(this, "ProgressBarConvert");
  LabelProgresspercent = Child<QLabel>(this, "LabelProgresspercent");
  LabelCoordsRead = Child<QLabel>(this, "LabelCoordsRead");
  LabelCoordPairs = Child<QLabel>(this, "LabelCoordPairs");
  GroupBoxStats = Child<QGroupBox>(this, "GroupBoxStats");
  LabelNumOfLinesRead = Child<QLabel>(this, "LabelNumOfLinesRead");
  LabelPolys = Child<QLabel>(this, "LabelPolys");
  LabelLines = Child<QLabel>(this, "LabelLines");
  LabelPoints = Child<QLabel>(this, "LabelPoints");
  LabelText = Child<QLabel>(this, "LabelText");
  LabelCartoSymbols = Child<QLabel>(this, "LabelCartoSymbols");
  LabelTotalDMs = Child<QLabel>(this, "LabelTotalDMs");
  LabelHiddenText = Child<QLabel>(this, "LabelHiddenText");
  LabelTitle = Child<QLabel>(this, "LabelTitle");
  LabelVersion = Child<QLabel>(this, "LabelVersion");
  StatusBar1 = Child<QStatusBar>(this, "StatusBar1");
  BitBtnHelp = Child<QPushButton>(this, "BitBtnHelp");
  BitBtnAbout = Child<QPushButton>(this, "BitBtnAbout");
  BitBtnConvert = Child<QPushButton>(this, "BitBtnConvert");
  BitBtnNewFile = Child<QPushButton>(this, "BitBtnNewFile");
  BitBtnClose = Child<QPushButton>(this, "BitBtnClose");
  PanelSplash = Child<QFrame>(this, "PanelSplash");
}

void TFormMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window can be shown again later, for instance after being hidden; the timer check keeps the
  // start-up steps and the splash from coming back then.
  if (Timer1->isActive()) {
    model_->FormShow();
    PanelSplash->raise();
  }
}

void TFormMain::Timer1Timer() {
  // A single-shot timer has already stopped when it fires. The call matters when this slot is
  // called directly: the timeout then does not follow a second time, and showEvent sees the splash
  // as over.
  Timer1->stop();
  model_->Timer1Timer();
}

void TFormMain::SetFileList(const QStringList& files) {
  std::vector<std::string> names;
  for (const QString& file : files) names.push_back(ToUtf8(file));
  // The names go through the model rather than straight into the list box, so its own state is not
  // bypassed.
  model_->SetFileList(std::move(names));
}

QStringList TFormMain::FileList() const {
  QStringList files;
  for (int row = 0; row < ListBoxGMLFiles->count(); ++row) {
    files << ListBoxGMLFiles->item(row)->text();
  }
  return files;
}

void TFormMain::SetFileItems(const std::vector<std::string>& files) {
  // The new names replace the old ones; an empty vector leaves the list empty.
  ListBoxGMLFiles->clear();
  for (const std::string& file : files) ListBoxGMLFiles->addItem(FromUtf8(file));
}

// Reads the names back through FileList, in row order, so both calls agree on what the window
// shows.
std::vector<std::string> TFormMain::FileItems() const {
  std::vector<std::string> files;
  for (const QString& file : FileList()) files.push_back(ToUtf8(file));
  return files;
}

void TFormMain::ShowProgress(std::int64_t lineIndex, std::int64_t lineCount, double fraction) {
  model_->ShowProgress(lineIndex, lineCount, fraction);
}

void TFormMain::SetProgress(int value, int maximum) {
  // The range goes first because setValue ignores a value outside it: with the old maximum at 50,
  // a value of 80 out of 100 would be lost. A maximum of 0 turns the bar into Qt's busy indicator.
  ProgressBarConvert->setRange(0, maximum);
  ProgressBarConvert->setValue(value);
}

void TFormMain::SetStatusText(const std::string& text) {
  if (text.empty()) {
    StatusBar1->clearMessage();
  } else {
    StatusBar1->showMessage(FromUtf8(text));
    // Draws the text at once, so it appears even when the caller does not return to the event loop
    // for a while.
    StatusBar1->repaint();
  }
}

void TFormMain::SetWaitCursor(bool wait) {
  // Override cursors form a stack, and each one set needs its own restore. Without this check, the
  // calls true, true, false would leave one wait cursor behind.
  if (wait == waitCursor_) return;
  if (wait) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
  waitCursor_ = wait;
}

// No is the default button, so pressing Enter without choosing gives false.
bool TFormMain::AskYesNo(const std::string& text) {
  return QMessageBox::question(this, "QUARVEL", FromUtf8(text), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

char TFormMain::DecimalPoint() const {
  // A point outside ASCII (none is known) falls back to ".".
  const QString point = QLocale().decimalPoint();
  // Only a single ASCII character fits the char returned: a locale with a decimal comma gives ',',
  // while a longer separator gives '.'.
  return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode())
                                                       : '.';
}

std::optional<std::vector<std::string>> TFormMain::AskInputFiles() {
  // A cancelled dialog gives nullopt, which callers can tell from a list of files.
  if (OpenDialogGML->exec() != QDialog::Accepted) return std::nullopt;
  std::vector<std::string> files;
  for (const QString& file : OpenDialogGML->selectedFiles()) files.push_back(ToUtf8(file));
  return files;
}

std::optional<std::string> TFormMain::AskLayerSetFile(const std::string& folder) {
  // Made anew for each call, unlike OpenDialogGML, so it starts in the given folder; with an empty
  // one, Qt chooses where to start.
  QFileDialog dialog(this, "Update Layer Set");
  dialog.setObjectName("OpenDialogLayerSet");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({"MapInfo layers [*.mif] (*.mif)", "All Files [*.*] (*)"});
  if (!folder.empty()) dialog.setDirectory(FromUtf8(folder));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The check for an empty selection protects front() below, which needs at least one element.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return ToUtf8(dialog.selectedFiles().front());
}

void TFormMain::ShowOutputDirForm() { FormOutputDir->exec(); }

// Blocks until the dialog closes. The result of exec is not passed on, so the caller has to learn
// the answer another way.
void TFormMain::ShowFixFilenameForm() { FormFixFilename->exec(); }

std::optional<std::string> TFormMain::ShowMergeNameForm() {
  if (FormMergeName->exec() != QDialog::Accepted) return std::nullopt;
  // Accepting only hides the dialog, so the name can still be read from it after exec returns.
  return ToUtf8(FormMergeName->SetName());
}

void TFormMain::ShowAboutForm() { FormAbout->exec(); }

void TFormMain::OpenHelp(const std::string& helpFile) {
  // Built at the first request and then kept, so later requests reuse the same window and browser.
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
  // The kept browser may still be on a page reached through a link, so the source is set again at
  // each request.
  page->setSource(QUrl::fromLocalFile(FromUtf8(helpFile)));
  page->home();
  // Shown without exec, so the main window stays usable beside it; raise brings an already open
  // viewer to the front.
  HelpViewer->show();
  HelpViewer->raise();
}

void TFormMain::BitBtnSelectFilesClick() { model_->BitBtnSelectFilesClick(); }

void TFormMain::BitBtnDirectoryClick() { model_->BitBtnDirectoryClick(); }

void TFormMain::BitBtnConvertClick() { model_->BitBtnConvertClick(); }

void TFormMain::BitBtnUpdateClick() { model_->BitBtnUpdateClick(); }

void TFormMain::BitBtnNewFileClick() { model_->BitBtnNewFileClick(); }

void TFormMain::BitBtnHelpClick() { model_->BitBtnHelpClick(); }

void TFormMain::BitBtnAboutClick() { model_->BitBtnAboutClick(); }

// close() sends a close event, so the button passes the same check in closeEvent as the window's
// own close control.
void TFormMain::BitBtnCloseClick() { close(); }

void TFormMain::dragEnterEvent(QDragEnterEvent* event) {
  // Ignored, the drag shows that nothing can be dropped here now.
  if (model_->AcceptsDrops() && !DroppedPaths(event->mimeData()).empty()) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void TFormMain::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths = DroppedPaths(event->mimeData());
  // Asked again although dragEnterEvent did so: the model's answer may have changed while the drag
  // hung over the window.
  if (!model_->AcceptsDrops() || paths.empty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // The drag's source waits for the drop to end; an error box must not hold it.
  QTimer::singleShot(0, this, [this, paths = std::move(paths)]() mutable {
    // Runs once from the event loop, so the captured paths can be moved out. With this window as
    // context, Qt drops the call if the window is destroyed first.
    model_->FilesDropped(std::move(paths));
  });
}

void TFormMain::closeEvent(QCloseEvent* event) {
  // When the model refuses, ignoring the event keeps the window open and leaves the help viewer as
  // it is.
  if (!model_->FormCloseQuery()) {
    event->ignore();
    return;
  }
  // The viewer is a window of its own and is closed along with this one. Closing only hides it; it
  // is deleted later as a child.
  if (HelpViewer != nullptr) HelpViewer->close();
  event->accept();
}

}  // namespace quarvel
