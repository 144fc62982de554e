// The main window: start, a run and its display, New File, the run's errors, About, Help,
// closing during a run and an update's progress and stop.
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <algorithm>
#include <chrono>

#include "engine/conversion_host.h"
#include "merge/merge_run.h"
#include "shell/form_about.h"
#include "shell/form_output_dir.h"
#include "shell_test_support.h"

using namespace quarvel;
using namespace quarvel::test;

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void init();
  void cleanup();

  void startsDisabledUntilTheSplashTimer();
  void completedRunShowsStatesProgressAndStatistics();
  void newFileResetsForTheNextRun();
  void progressShowsLinesAndPercentage_data();
  void progressShowsLinesAndPercentage();
  void selectedFilesAreListedSorted();
  void droppedFilesAndFoldersJoinTheList();
  void emptyListIsAnError();
  void missingOutputDirectoryAsksForAnother();
  void failedRunOffersTheListAgainAndNewFile();
  void aboutBox();
  void helpShowsThePage();
  void closingDuringRunStopsWhenConfirmed();
  void closingDuringRunContinuesWhenDeclined();
  void outputMatchesTheCommandLine();
  void updateShowsItsProgressAndStopsWhenClosed_data();
  void updateShowsItsProgressAndStopsWhenClosed();

 private:
  // Converts the fixture of two areas with the departed members box ticked.
  void RunFixture(TFormMain& form);

  std::unique_ptr<QTemporaryDir> temp_;
  // Closes, and reports, any box or dialog a test did not expect.
  std::unique_ptr<ModalResponder> guard_;
  QString input_;
  QString output_;
};

void MainWindowTest::init() {
  guard_ = std::make_unique<ModalResponder>();
  temp_ = std::make_unique<QTemporaryDir>();
  input_ = CopyFixture("two_areas.gml", temp_->path(), "two_areas.gml");
  output_ = temp_->filePath("out");
  QDir().mkpath(output_);
}

void MainWindowTest::cleanup() {
  QVERIFY2(guard_->unexpected.isEmpty(), qPrintable(guard_->unexpected.join('\n')));
  guard_.reset();
  temp_.reset();
}

void MainWindowTest::RunFixture(TFormMain& form) {
  form.SetFileList({input_});
  form.EditOutputDirectory->setText(output_);
  form.CheckBoxDepartedMembers->setChecked(true);
  // click() runs the handler at once, so a timer set before fires only inside the run.
  form.BitBtnConvert->click();
}

void MainWindowTest::startsDisabledUntilTheSplashTimer() {
  TFormMain form(SettingsFile(temp_->filePath("quarvel.ini")), 300);
  form.show();
  QCOMPARE(form.size(), QSize(540, 322));
  QCOMPARE(form.windowTitle(), QString("QUARVEL"));
  QVERIFY(!form.isEnabled());
  QVERIFY(form.PanelSplash->isVisible());
  QCOMPARE(form.PanelSplash->geometry(), QRect(95, 60, 306, 206));
  QVERIFY(!form.LabelSelect->isVisible());

  QTRY_VERIFY_WITH_TIMEOUT(form.isEnabled(), 2000);
  QVERIFY(!form.PanelSplash->isVisible());
  QVERIFY(form.LabelSelect->isVisible());
  QVERIFY(!form.Timer1->isActive());
}

void MainWindowTest::completedRunShowsStatesProgressAndStatistics() {
  auto form = OpenWindow(temp_->filePath("quarvel.ini"));
  StateLabelRecorder states(*form);
  RunFixture(*form);

  QCOMPARE(states.shown, QStringList({"LabelLoading: Loading file - please wait...",
                                      "LabelTranslating: Translating  " + input_,
                                      "LabelTranslationComplete: Closing files...please wait"}));
  QCOMPARE(form->LabelTranslationComplete->text(), QString("Files closed - translation complete"));
  QVERIFY(form->LabelTranslationComplete->isVisible());
  QVERIFY(!form->LabelSelect->isVisible());
  QVERIFY(!form->LabelTranslating->isVisible());

  QVERIFY(!form->ProgressBarConvert->isVisible());
  QCOMPARE(form->ProgressBarConvert->maximum(), 69);
  QCOMPARE(form->ProgressBarConvert->value(), 69);
  QVERIFY(form->LabelProgresspercent->isVisible());
  QCOMPARE(form->LabelProgresspercent->text(), QString("100.0 %"));
  QCOMPARE(form->LabelCoordPairs->text(), QString("10"));  // reported at every tenth pair

  QVERIFY(form->GroupBoxStats->isVisible());
  const std::pair<QLabel*, const char*> statistics[] = {
      {form->LabelNumOfLinesRead, "Number of lines read: 69"},
      {form->LabelPolys, "Polygon objects created:  2"},
      {form->LabelLines, "Line objects created: 0"},
      {form->LabelPoints, "Point objects created: 0"},
      {form->LabelText, "Text objects created: 0"},
      {form->LabelCartoSymbols, "Cartographic symbols created:  0"},
      {form->LabelTotalDMs, "Departed members listed:  1"},
  };
  for (const auto& [label, text] : statistics) {
    QCOMPARE(label->text(), QString(text));
    QVERIFY2(label->isVisible(), text);
  }

  QVERIFY(!form->BitBtnConvert->isVisible());
  QVERIFY(form->BitBtnNewFile->isVisible());
  QCOMPARE(form->BitBtnNewFile->pos(), QPoint(292, 280));
  for (QPushButton* button : {form->BitBtnClose, form->BitBtnHelp, form->BitBtnAbout}) {
    QVERIFY(button->isEnabled());
  }
  QVERIFY(!form->GroupBoxOpenFile->isVisible());
  QVERIFY(!form->RadioGroupType->isVisible());
  QVERIFY(QFileInfo::exists(output_ + "/two_areas_ta.mif"));
  QVERIFY(QFileInfo::exists(output_ + "/two_areas_dm.txt"));
}

void MainWindowTest::newFileResetsForTheNextRun() {
  auto form = OpenWindow(temp_->filePath("quarvel.ini"));
  form->RadioButtonAddress->setChecked(true);
  form->SetFileList({input_});
  form->EditOutputDirectory->setText(output_);
  {
    // The result says nothing was found, and a box which product the file holds.
    ModalResponder responder;
    responder.Message();
    QTest::mouseClick(form->BitBtnConvert, Qt::LeftButton);
    QVERIFY(responder.Finished());
    QCOMPARE(responder.messages,
             QStringList{"The first feature of " + input_ + " belongs to the Topography layer."});
    QCOMPARE(responder.icons, QList<QMessageBox::Icon>{QMessageBox::Warning});
  }
  QCOMPARE(form->LabelTranslationComplete->text(), QString("Error - no address objects found"));
  QVERIFY(!form->LabelTotalDMs->isVisible());  // the box was not ticked

  QTest::mouseClick(form->BitBtnNewFile, Qt::LeftButton);
  QVERIFY(form->BitBtnConvert->isVisible());
  QVERIFY(!form->BitBtnNewFile->isVisible());
  QVERIFY(!form->LabelTranslationComplete->isVisible());
  QVERIFY(form->GroupBoxOpenFile->isVisible());
  QVERIFY(form->RadioButtonITN->isVisible());
  QCOMPARE(form->ListBoxGMLFiles->count(), 0);
  QVERIFY(form->LabelSelect->isVisible());
  QVERIFY(!form->GroupBoxStats->isVisible());
  QCOMPARE(form->LabelCoordPairs->text(), QString("0"));
  QCOMPARE(form->LabelPolys->text(), QString("Polygon objects created: "));
  QCOMPARE(form->LabelCartoSymbols->text(), QString("Cartographic symbols created: "));
  QCOMPARE(form->LabelTotalDMs->text(), QString("Departed members listed: "));
  QVERIFY(form->RadioButtonAddress->isChecked());
  QCOMPARE(form->EditOutputDirectory->text(), output_);

  // The totals start again from zero.
  form->RadioButtonTopo->setChecked(true);
  RunFixture(*form);
  QCOMPARE(form->LabelNumOfLinesRead->text(), QString("Number of lines read: 69"));
  QCOMPARE(form->LabelPolys->text(), QString("Polygon objects created: 2"));
}

void MainWindowTest::progressShowsLinesAndPercentage_data() {
  QTest::addColumn<qint64>("line");
  QTest::addColumn<qint64>("lines");
  QTest::addColumn<double>("fraction");
  QTest::addColumn<int>("value");
  QTest::addColumn<int>("maximum");
  QTest::addColumn<QString>("percentage");
  QTest::newRow("1 of 8") << qint64{1} << qint64{8} << 0.125 << 1 << 8 << "12.5 %";
  QTest::newRow("last line") << qint64{8} << qint64{8} << 1.0 << 8 << 8 << "100.0 %";
  // Lines not counted in advance (gzipped input): the bar follows the bytes read.
  QTest::newRow("by bytes") << qint64{5000} << qint64{0} << 0.425 << 425 << 1000 << "42.5 %";
}

void MainWindowTest::progressShowsLinesAndPercentage() {
  QFETCH(qint64, line);
  QFETCH(qint64, lines);
  QFETCH(double, fraction);
  QFETCH(int, value);
  QFETCH(int, maximum);
  QFETCH(QString, percentage);
  auto form = OpenWindow(temp_->filePath("quarvel.ini"));
  form->ShowProgress(line, lines, fraction);
  QCOMPARE(form->ProgressBarConvert->value(), value);
  QCOMPARE(form->ProgressBarConvert->maximum(), maximum);
  QCOMPARE(form->LabelProgresspercent->text(), percentage);
}

void MainWindowTest::selectedFilesAreListedSorted() {
  auto form = OpenWindow(temp_->filePath("quarvel.ini"));
  for (const char* name : {"b.gml", "a.gml", "C.gml"})
    CopyFixture("two_areas.gml", temp_->path(), name);
  ModalResponder responder;
  responder.Answer<QFileDialog>([&](QFileDialog* dialog) {
    QCOMPARE(dialog->windowTitle(), QString("Open GML File"));
    QCOMPARE(dialog->nameFilters().first(),
             QString("GML files [*.gml;*.xml;*.gz] (*.gml *.xml *.gz)"));
    dialog->setDirectory(temp_->path());
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    name->setText("\"b.gml\" \"C.gml\" \"a.gml\"");
    static_cast<QDialog*>(dialog)->accept();
  });
  QTest::mouseClick(form->BitBtnSelectFiles, Qt::LeftButton);
  QVERIFY(responder.Finished());
  QCOMPARE(form->FileList(), QStringList({temp_->filePath("a.gml"), temp_->filePath("b.gml"),
                                          temp_->filePath("C.gml")}));
}

namespace {

// Drags paths over target as a file manager does and drops them if the window takes them;
// true when it does.
bool DropOn(QWidget* target, const QStringList& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data.setUrls(urls);
  const QPoint middle = target->rect().center();
  QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  QApplication::processEvents();
  return drop.isAccepted();
}

}  // namespace

void MainWindowTest::droppedFilesAndFoldersJoinTheList() {
  auto form = OpenWindow(temp_->filePath("quarvel.ini"));
  const QString folder = temp_->filePath("działki");
  QDir().mkpath(folder);
  for (const char* name : {"5436275-NS8082.gz", "5436275-NS8080.gz", "read me.txt"}) {
    CopyFixture("two_areas.gml", folder, name);
  }
  form->SetFileList({input_});
  // Dropped on the list, taken by the window: the folder's two chunks join the listed file.
  QVERIFY(DropOn(form->ListBoxGMLFiles, {folder}));
  QCOMPARE(form->FileList(),
           QStringList({folder + "/5436275-NS8080.gz", folder + "/5436275-NS8082.gz", input_}));

  // A folder without delivery files is told in an error box and changes nothing.
  const QString empty = temp_->filePath("empty");
  QDir().mkpath(empty);
  ModalResponder responder;
  responder.Message();
  QVERIFY(DropOn(form->ListBoxGMLFiles, {empty}));
  QTRY_VERIFY(responder.Finished());
  QCOMPARE(responder.messages,
           QStringList({"The folder " + empty + " holds no .gz, .gml or .xml file."}));
  QCOMPARE(responder.icons.first(), QMessageBox::Critical);
  QCOMPARE(form->FileList().size(), 3);

  // After a run the list is hidden until New File: the drag is refused.
  RunFixture(*form);
  QVERIFY(!DropOn(form.get(), {input_}));
  QCOMPARE(form->FileList(), QStringList({input_}));
  QTest::mouseClick(form->BitBtnNewFile, Qt::LeftButton);
  QVERIFY(DropOn(form.get(), {input_}));
  QCOMPARE(form->FileList(), QStringList({input_}));
}

void MainWindowTest::emptyListIsAnError() {
  auto form = OpenWindow(temp_->filePath("quarvel.ini"));
  ModalResponder responder;
  responder.Message();
  QTest::mouseClick(form->BitBtnConvert, Qt::LeftButton);
  QCOMPARE(responder.messages, QStringList({"GML file(s) not selected!"}));
  QCOMPARE(responder.icons.first(), QMessageBox::Critical);
  QVERIFY(form->LabelSelect->isVisible());
  QVERIFY(form->GroupBoxOpenFile->isVisible());
  QVERIFY(form->BitBtnConvert->isVisible() && form->BitBtnConvert->isEnabled());
  QVERIFY(!form->GroupBoxStats->isVisible());
}

void MainWindowTest::missingOutputDirectoryAsksForAnother() {
  auto form = OpenWindow(temp_->filePath("quarvel.ini"));
  form->SetFileList({input_});
  form->EditOutputDirectory->setText(temp_->filePath("gone/deeper"));
  ModalResponder responder;
  responder.Message().Answer<TFormOutputDir>([&](TFormOutputDir* dialog) {
    // A folder that no longer exists opens the dialog at its nearest existing folder.
    QCOMPARE(dialog->CurrentDirectory(), temp_->path());
    QVERIFY(dialog->OpenDirectory(output_));
    QTest::mouseClick(dialog->BitBtnOK, Qt::LeftButton);
  });
  QTest::mouseClick(form->BitBtnConvert, Qt::LeftButton);
  QVERIFY(responder.Finished());
  QCOMPARE(responder.messages, QStringList({"Output directory does not exist!"}));
  QCOMPARE(form->EditOutputDirectory->text(), output_);
  QVERIFY(QFileInfo::exists(output_ + "/two_areas_ta.mif"));
  QVERIFY(form->GroupBoxStats->isVisible());
}

// A failed run is no dead end: the list is shown again beside Convert and New File, and a list
// put right converts.
void MainWindowTest::failedRunOffersTheListAgainAndNewFile() {
  auto form = OpenWindow(temp_->filePath("quarvel.ini"));
  QFile truncated(temp_->filePath("truncated.gml"));
  QVERIFY(truncated.open(QIODevice::WriteOnly));
  truncated.write("<osgb:FeatureCollection>\n<osgb:queryTime>x</osgb:queryTime>\n");
  truncated.close();
  const auto fail = [&] {
    form->SetFileList({truncated.fileName()});
    form->EditOutputDirectory->setText(output_);
    ModalResponder responder;
    responder.Message();
    QTest::mouseClick(form->BitBtnConvert, Qt::LeftButton);

    QCOMPARE(responder.messages.size(), 1);
    QVERIFY2(responder.messages.first().startsWith("Unable to continue processing GML file: " +
                                                   truncated.fileName()),
             qPrintable(responder.messages.first()));
    for (QPushButton* button : {form->BitBtnConvert, form->BitBtnNewFile, form->BitBtnClose,
                                form->BitBtnHelp, form->BitBtnAbout}) {
      QVERIFY2(button->isVisible() && button->isEnabled(), qPrintable(button->objectName()));
    }
    QVERIFY(!form->BitBtnNewFile->geometry().intersects(form->BitBtnConvert->geometry()));
    QVERIFY(!form->BitBtnNewFile->geometry().intersects(form->BitBtnClose->geometry()));
    QVERIFY(form->GroupBoxOpenFile->isVisible());
    QVERIFY(form->RadioButtonITN->isVisible());
    QVERIFY(!form->ProgressBarConvert->isVisible());
    QVERIFY(!form->GroupBoxStats->isVisible());
    QCOMPARE(form->FileList(), QStringList({truncated.fileName()}));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  };

  fail();
  form->SetFileList({input_});
  QTest::mouseClick(form->BitBtnConvert, Qt::LeftButton);
  QCOMPARE(form->LabelTranslationComplete->text(), QString("Files closed - translation complete"));
  QVERIFY(form->GroupBoxStats->isVisible());
  QVERIFY(QFileInfo::exists(output_ + "/two_areas_ta.mif"));

  QTest::mouseClick(form->BitBtnNewFile, Qt::LeftButton);
  fail();
  QTest::mouseClick(form->BitBtnNewFile, Qt::LeftButton);
  QCOMPARE(form->FileList(), QStringList());
  QVERIFY(!form->BitBtnNewFile->isVisible());
  QVERIFY(form->BitBtnConvert->isVisible());
  RunFixture(*form);
  QCOMPARE(form->LabelNumOfLinesRead->text(), QString("Number of lines read: 69"));
}

void MainWindowTest::aboutBox() {
  auto form = OpenWindow(temp_->filePath("quarvel.ini"));
  ModalResponder responder;
  responder.Answer<TFormAbout>([](TFormAbout* about) {
    QCOMPARE(about->windowTitle(), QString("About QUARVEL"));
    QCOMPARE(about->ProductName->text(), QString("QUARVEL"));
    QCOMPARE(about->Comments->text(), QString("OS MasterMap to MapInfo MIF/MID translator"));
    QCOMPARE(about->Version->text(), QString("Version " QUARVEL_VERSION));
    QCOMPARE(about->BuildNumber->text(), QString(QUARVEL_VERSION));
    // Every text whole in its label's width.
    for (const QLabel* label :
         {about->ProductName, about->Comments, about->Version, about->BuildNumber}) {
      const int wide = label->fontMetrics().horizontalAdvance(label->text());
      QVERIFY2(wide <= label->contentsRect().width(),
               qPrintable(QString("%1: %2 in %3")
                              .arg(label->text())
                              .arg(wide)
                              .arg(label->contentsRect().width())));
    }
    QVERIFY(!about->ProgramIcon->pixmap().isNull());
    QTest::mouseClick(about->ButtonOK, Qt::LeftButton);
  });
  QTest::mouseClick(form->BitBtnAbout, Qt::LeftButton);
  QVERIFY(responder.Finished());
  QVERIFY(!form->FormAbout->isVisible());
}

void MainWindowTest::helpShowsThePage() {
  auto form = OpenWindow(temp_->filePath("quarvel.ini"));
  QTest::mouseClick(form->BitBtnHelp, Qt::LeftButton);
  QVERIFY(form->HelpViewer != nullptr && form->HelpViewer->isVisible());
  const auto* page = form->HelpViewer->findChild<QTextBrowser*>("HelpPage");
  QVERIFY(page->toPlainText().contains("Converting files"));
}

void MainWindowTest::closingDuringRunStopsWhenConfirmed() {
  const QString settings = temp_->filePath("quarvel.ini");
  auto form = OpenWindow(settings);
  ModalResponder responder;
  responder.Message(QMessageBox::Yes);
  // Pressed at the run's first chance to process events, as the close box would be.
  QTimer::singleShot(0, form.get(), [&] { form->close(); });
  RunFixture(*form);

  QVERIFY(responder.Finished());
  QVERIFY(responder.unexpected.isEmpty());  // no failure box for a stop the user asked for
  QVERIFY(!form->isVisible());
  QCOMPARE(StoredDefaultPath(settings), output_);
  // The stopped file's layers are not left to pass for complete, under any name.
  QVERIFY(!QFile::exists(output_ + "/two_areas_ta.mif"));
  QVERIFY(!QFile::exists(output_ + "/two_areas_ta.mif.part"));
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void MainWindowTest::closingDuringRunContinuesWhenDeclined() {
  auto form = OpenWindow(temp_->filePath("quarvel.ini"));
  ModalResponder responder;
  responder.Message(QMessageBox::No);
  QTimer::singleShot(0, form.get(), [&] { form->close(); });
  RunFixture(*form);

  QVERIFY(responder.Finished());
  QVERIFY(form->isVisible());
  QCOMPARE(form->LabelTranslationComplete->text(), QString("Files closed - translation complete"));
  QVERIFY(!QFileInfo::exists(temp_->filePath("quarvel.ini")));
}

// The window measures text with the engine's table, so its files are the command line's.
void MainWindowTest::outputMatchesTheCommandLine() {
  const QString sample = QString(QUARVEL_EXAMPLES) + "/topography-sample.gml";
  const QString byCli = temp_->filePath("cli");
  QDir().mkpath(byCli);
  QProcess cli;
  cli.start(QUARVEL_CLI, {"--departed-members", "--output-dir", byCli, sample});
  QVERIFY(cli.waitForFinished(30000));
  QCOMPARE(cli.exitCode(), 0);

  auto form = OpenWindow(temp_->filePath("quarvel.ini"));
  form->SetFileList({sample});
  form->EditOutputDirectory->setText(output_);
  form->CheckBoxDepartedMembers->setChecked(true);
  form->BitBtnConvert->click();

  const QStringList written = QDir(byCli).entryList(QDir::Files, QDir::Name);
  QCOMPARE(QDir(output_).entryList(QDir::Files, QDir::Name), written);
  for (const QString& name : written) {
    QFile expected(byCli + "/" + name);
    QFile actual(output_ + "/" + name);
    QVERIFY(expected.open(QIODevice::ReadOnly) && actual.open(QIODevice::ReadOnly));
    QVERIFY2(expected.readAll() == actual.readAll(), qPrintable(name));
  }
}

namespace {

// The sample with its first line feature repeated count times under TOIDs of its own: a set
// large enough that streaming it takes many reports of progress.
QString GrownSupply(const QString& folder, int count) {
  QFile sample(QString(QUARVEL_EXAMPLES) + "/topography-sample.gml");
  if (!sample.open(QIODevice::ReadOnly)) return {};
  QByteArray gml = sample.readAll();
  const qsizetype begin =
      gml.lastIndexOf("<osgb:topographicMember>", gml.indexOf("<osgb:TopographicLine"));
  const QByteArray closing = "</osgb:topographicMember>";
  const qsizetype end = gml.indexOf(closing, begin) + closing.size();
  const QByteArray member = gml.mid(begin, end - begin) + "\n";
  const QByteArray fid = "osgb1000000012346001";
  QByteArray copies;
  for (int i = 0; i < count; ++i) {
    QByteArray copy = member;
    copies += copy.replace(fid, "osgb50000000" + QByteArray::number(10000000 + i));
  }
  gml.insert(gml.indexOf("</osgb:FeatureCollection>"), copies);
  const QString path = QDir(folder).filePath("supply.gml");
  QFile supply(path);
  if (!supply.open(QIODevice::WriteOnly) || supply.write(gml) != gml.size()) return {};
  return path;
}

QMap<QString, QByteArray> FolderContents(const QString& folder) {
  QMap<QString, QByteArray> contents;
  for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
    QFile file(entry.filePath());
    contents[entry.fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  return contents;
}

}  // namespace

void MainWindowTest::updateShowsItsProgressAndStopsWhenClosed_data() {
  QTest::addColumn<bool>("close");
  QTest::newRow("to the end") << false;
  QTest::newRow("closed while streaming") << true;
}

// The bar moves while the set is streamed, as in a conversion; closing the window then, with
// Yes, stops the update quietly and leaves the set byte for byte as it was. The window's clock
// moves past a refresh at every look, as streaming a large set would on a slow disk: a set
// that fits in a test streams within one refresh of the wall clock.
void MainWindowTest::updateShowsItsProgressAndStopsWhenClosed() {
  QFETCH(bool, close);
  MergeSettings merge;
  merge.files = {GrownSupply(temp_->path(), 3000).toStdString()};
  merge.outputDirectory = output_.toStdString();
  merge.name = "set";
  SilentHost silent;
  QVERIFY(RunMerge(merge, silent).run.completed);
  const QMap<QString, QByteArray> held = FolderContents(output_);
  const QString changes = temp_->filePath("changes.gml");
  QVERIFY(QFile::copy(QString(QUARVEL_FIXTURES) + "/update/sample-changes.gml", changes));

  std::chrono::milliseconds now{0};
  auto form = OpenWindow(temp_->filePath("quarvel.ini"), [&now] {
    now += std::chrono::milliseconds(41);
    return std::chrono::steady_clock::time_point() + now;
  });
  form->SetFileList({changes});
  form->EditOutputDirectory->setText(output_);
  ModalResponder responder;
  QString dialogTitle;
  responder.Answer<QFileDialog>([&](QFileDialog* dialog) {
    dialogTitle = dialog->windowTitle();
    dialog->setDirectory(output_);
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("set_ta.mif");
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, protected there
  });
  responder.Message(close ? QMessageBox::Yes : QMessageBox::Ok);
  const QString streaming = "Updating the layer set set";
  QList<int> bar;  // its positions while the set is streamed
  connect(form->ProgressBarConvert, &QProgressBar::valueChanged, form.get(), [&](int value) {
    if (form->LabelTranslating->text() != streaming) return;
    bar << value;
    // Pressed at the window's next look at its events, as the close box would be.
    if (close && bar.size() == 3) QTimer::singleShot(0, form.get(), [&] { form->close(); });
  });
  QTest::mouseClick(form->findChild<QPushButton*>("BitBtnUpdate"), Qt::LeftButton);

  QVERIFY(responder.Finished());
  QCOMPARE(dialogTitle, QString("Update Layer Set"));
  QVERIFY(std::is_sorted(bar.begin(), bar.end()));
  if (close) {
    QCOMPARE(responder.messages,
             QStringList{"A conversion is in progress. Stop it and close QUARVEL?"});
    QVERIFY(!form->isVisible());
    // Compared whole, not printed: the set is large. No part, change or commit file is left.
    QVERIFY(FolderContents(output_) == held);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    return;
  }
  const auto places = QSet<int>(bar.begin(), bar.end()).size();
  QVERIFY2(places >= 5, qPrintable(QString("bar at %1 places").arg(places)));
  QCOMPARE(form->ProgressBarConvert->maximum(), 1000);
  QCOMPARE(bar.last(), 1000);
  QCOMPARE(responder.messages.size(), 1);
  QVERIFY2(responder.messages.first().endsWith("Layer set set updated"),
           qPrintable(responder.messages.first()));
  QVERIFY(form->isVisible());
  QVERIFY(FolderContents(output_) != held);
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
