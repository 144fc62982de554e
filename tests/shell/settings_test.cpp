// The default output directory: where the settings file lives, what a start reads, what
// closing and the output folder dialog store.
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

#include "shell/form_output_dir.h"
#include "shell_test_support.h"

using namespace quarvel;
using namespace quarvel::test;

class SettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void init();
  void cleanup();

  void settingsFileBesideTheProgramWhenPossible();
  void firstStartWithoutSettingsStoresTheRunsFolder();
  void folderChosenWithOkIsOfferedAtTheNextStart();
  void setAsDefaultStoresAtOnceAndClosingStoresTheLastChoice();
  void unwritableSettingsWarnButTheWindowCloses();
  void missingFolderOpensTheDialogAtTheNearestFolder();
  void theHighlightedFolderCounts();

 private:
  // Opens the output folder dialog from the Change button and opens folder in it.
  void ChooseFolder(TFormMain& form, const QString& folder, bool setAsDefault);

  std::unique_ptr<QTemporaryDir> temp_;
  // Closes, and reports, any box or dialog a test did not expect.
  std::unique_ptr<ModalResponder> guard_;
  QString settings_;
};

void SettingsTest::init() {
  guard_ = std::make_unique<ModalResponder>();
  temp_ = std::make_unique<QTemporaryDir>();
  settings_ = temp_->filePath("quarvel.ini");
}

void SettingsTest::cleanup() {
  QVERIFY2(guard_->unexpected.isEmpty(), qPrintable(guard_->unexpected.join('\n')));
  guard_.reset();
  temp_.reset();
}

void SettingsTest::ChooseFolder(TFormMain& form, const QString& folder, bool setAsDefault) {
  QDir().mkpath(folder);
  ModalResponder responder;
  responder.Answer<TFormOutputDir>([&](TFormOutputDir* dialog) {
    QCOMPARE(dialog->windowTitle(), QString("Select Output Directory"));
    QVERIFY(dialog->OpenDirectory(folder));
    QTest::mouseClick(setAsDefault ? dialog->BitBtnDefault : dialog->BitBtnOK, Qt::LeftButton);
  });
  QTest::mouseClick(form.BitBtnDirectory, Qt::LeftButton);
  QVERIFY(responder.Finished());
  QCOMPARE(form.EditOutputDirectory->text(), folder);
}

void SettingsTest::settingsFileBesideTheProgramWhenPossible() {
  const QString program = temp_->filePath("quarvel");
  QCOMPARE(LocateSettingsFile(program), program + ".ini");
  QCOMPARE(LocateSettingsFile(temp_->filePath("prog.exe")), temp_->filePath("prog.ini"));
  // A folder that cannot take the file: the user's configuration folder.
  const QString nowhere = temp_->filePath("missing/quarvel");
  QCOMPARE(
      LocateSettingsFile(nowhere),
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/quarvel.ini");
}

void SettingsTest::firstStartWithoutSettingsStoresTheRunsFolder() {
  auto form = OpenWindow(settings_);
  QCOMPARE(form->EditOutputDirectory->text(), QString());
  const QString data = temp_->filePath("data");
  QDir().mkpath(data);
  form->SetFileList({CopyFixture("two_areas.gml", data, "a.gml")});
  form->BitBtnConvert->click();
  QCOMPARE(form->EditOutputDirectory->text(), data + "/");
  QVERIFY(QFileInfo::exists(data + "/a_ta.mif"));

  form->BitBtnClose->click();
  QVERIFY(!form->isVisible());
  QCOMPARE(StoredDefaultPath(settings_), data + "/");
}

void SettingsTest::folderChosenWithOkIsOfferedAtTheNextStart() {
  auto form = OpenWindow(settings_);
  ChooseFolder(*form, temp_->filePath("out"), false);
  QVERIFY(!QFileInfo::exists(settings_));  // OK alone stores nothing
  form->close();
  QCOMPARE(OpenWindow(settings_)->EditOutputDirectory->text(), temp_->filePath("out"));
}

void SettingsTest::setAsDefaultStoresAtOnceAndClosingStoresTheLastChoice() {
  auto form = OpenWindow(settings_);
  ChooseFolder(*form, temp_->filePath("keep"), true);
  QCOMPARE(StoredDefaultPath(settings_), temp_->filePath("keep"));
  ChooseFolder(*form, temp_->filePath("other"), false);
  QCOMPARE(StoredDefaultPath(settings_), temp_->filePath("keep"));
  form->close();
  QCOMPARE(OpenWindow(settings_)->EditOutputDirectory->text(), temp_->filePath("other"));
}

void SettingsTest::unwritableSettingsWarnButTheWindowCloses() {
  // A settings file whose folder would have to be a plain file cannot be written, whoever
  // runs the test.
  QFile blocker(temp_->filePath("blocker"));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString unwritable = blocker.fileName() + "/quarvel.ini";
  auto form = OpenWindow(unwritable);
  ModalResponder responder;
  responder
      .Answer<TFormOutputDir>([&](TFormOutputDir* dialog) {
        QVERIFY(dialog->OpenDirectory(temp_->path()));
        QTest::mouseClick(dialog->BitBtnDefault, Qt::LeftButton);
      })
      .Message()
      .Message();
  QTest::mouseClick(form->BitBtnDirectory, Qt::LeftButton);
  QCOMPARE(form->EditOutputDirectory->text(), temp_->path());  // chosen all the same
  form->BitBtnClose->click();

  QVERIFY(responder.Finished());
  QCOMPARE(responder.icons, QList<QMessageBox::Icon>({QMessageBox::Warning, QMessageBox::Warning}));
  for (const QString& message : responder.messages) QVERIFY(message.contains(unwritable));
  QVERIFY(!form->isVisible());
}

void SettingsTest::missingFolderOpensTheDialogAtTheNearestFolder() {
  QSettings(settings_, QSettings::IniFormat)
      .setValue("Files/DefaultPath", temp_->filePath("gone/deeper"));
  auto form = OpenWindow(settings_);
  QCOMPARE(form->EditOutputDirectory->text(), temp_->filePath("gone/deeper"));
  ModalResponder responder;
  responder.Answer<TFormOutputDir>([&](TFormOutputDir* dialog) {
    QCOMPARE(dialog->CurrentDirectory(), temp_->path());
    dialog->close();
  });
  QTest::mouseClick(form->BitBtnDirectory, Qt::LeftButton);
  QVERIFY(responder.Finished());
  // Closed without OK: the output directory stays as it was.
  QCOMPARE(form->EditOutputDirectory->text(), temp_->filePath("gone/deeper"));
}

// A folder highlighted (a click, the arrow keys) is the one OK takes, whether opened or not;
// Escape leaves the output folder as it was. Without one, the first showing opens in the
// user's documents.
void SettingsTest::theHighlightedFolderCounts() {
  const QString opened = temp_->filePath("opened");
  const QString other = opened + "/other";
  QDir().mkpath(other);
  auto form = OpenWindow(settings_);
  // Rows of the tree move while folders load, so the folder is reached by index, not place.
  const auto goTo = [](TFormOutputDir* dialog, const QString& folder) {
    auto* model = qobject_cast<QFileSystemModel*>(dialog->DirectoryListBox1->model());
    dialog->DirectoryListBox1->setCurrentIndex(model->index(folder));
  };
  ModalResponder responder;
  responder
      .Answer<TFormOutputDir>([&](TFormOutputDir* dialog) {
        QCOMPARE(
            dialog->CurrentDirectory(),
            QDir::toNativeSeparators(NearestExistingFolder(TFormOutputDir::DocumentsFolder())));
        goTo(dialog, opened);
        QTest::keyClick(dialog, Qt::Key_Escape);
      })
      .Answer<TFormOutputDir>([&](TFormOutputDir* dialog) {
        goTo(dialog, other);
        QCOMPARE(dialog->CurrentDirectory(), other);
        QTest::mouseClick(dialog->BitBtnOK, Qt::LeftButton);
      });
  QTest::mouseClick(form->BitBtnDirectory, Qt::LeftButton);
  QCOMPARE(form->EditOutputDirectory->text(), QString());
  QTest::mouseClick(form->BitBtnDirectory, Qt::LeftButton);
  QCOMPARE(form->EditOutputDirectory->text(), other);
  QVERIFY(responder.Finished());
}

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
