// The filename-shortening dialog as the run shows it for an input name longer than MapInfo
// takes: the warning, both answers, and the names the dialog refuses.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "shell/form_fix_filename.h"
#include "shell_test_support.h"

using namespace quarvel;
using namespace quarvel::test;

namespace {

// 35 characters: five over the limit once the extension is cut.
const QString kLongName = "a_rather_long_tile_name_0123456.gml";
const QString kLongBase = "a_rather_long_tile_name_0123456";
const QString kShortenWarning =
    "The filenames should be shortened to avoid import problems in MapInfo. Click OK to fix "
    "this.";

}  // namespace

class FileNameTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void init();
  void cleanup();

  void nameOfThirtyFourCharactersIsKept();
  void answers_data();
  void answers();
  void refusedNames_data();
  void refusedNames();
  void editTakesAtMostTwentyFiveCharacters();
  void dontChangeAfterARenamingKeepsTheOwnName();

 private:
  std::unique_ptr<TFormMain> form_;
  std::unique_ptr<QTemporaryDir> temp_;
  // Closes, and reports, any box or dialog a test did not expect.
  std::unique_ptr<ModalResponder> guard_;
  QString output_;
};

void FileNameTest::init() {
  guard_ = std::make_unique<ModalResponder>();
  temp_ = std::make_unique<QTemporaryDir>();
  output_ = temp_->filePath("out");
  QDir().mkpath(output_);
  form_ = OpenWindow(temp_->filePath("quarvel.ini"));
  form_->EditOutputDirectory->setText(output_);
}

void FileNameTest::cleanup() {
  QVERIFY2(guard_->unexpected.isEmpty(), qPrintable(guard_->unexpected.join('\n')));
  form_.reset();
  guard_.reset();
  temp_.reset();
}

void FileNameTest::nameOfThirtyFourCharactersIsKept() {
  const QString name = kLongName.mid(1);
  form_->SetFileList({CopyFixture("two_areas.gml", temp_->path(), name)});
  ModalResponder responder;
  form_->BitBtnConvert->click();
  QVERIFY(responder.unexpected.isEmpty());
  QVERIFY(QFileInfo::exists(output_ + "/" + name.chopped(4) + "_ta.mif"));
}

void FileNameTest::answers_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("button");  // object name, or empty for the close box
  QTest::addColumn<QString>("base");
  QTest::newRow("new name") << "short"
                            << "ButtonUseNewFilename"
                            << "short";
  QTest::newRow("don't change") << "short"
                                << "ButtonDontChange" << kLongBase;
  QTest::newRow("close box") << "short"
                             << "" << kLongBase;
}

void FileNameTest::answers() {
  QFETCH(QString, typed);
  QFETCH(QString, button);
  QFETCH(QString, base);
  form_->SetFileList({CopyFixture("two_areas.gml", temp_->path(), kLongName)});
  ModalResponder responder;
  responder.Message().Answer<TFormFixFilename>([&](TFormFixFilename* dialog) {
    QCOMPARE(dialog->windowTitle(), QString("Modify filenames"));
    QCOMPARE(dialog->size(), QSize(406, 277));
    dialog->EditNewFileName->setText(typed);
    if (button.isEmpty()) {
      dialog->close();
    } else {
      QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
    }
  });
  form_->BitBtnConvert->click();

  QVERIFY(responder.Finished());
  QCOMPARE(responder.messages, QStringList({kShortenWarning}));
  QCOMPARE(responder.icons.first(), QMessageBox::Warning);
  const QStringList written = QDir(output_).entryList({"*.mif"});
  QCOMPARE(written.size(), 7);
  for (const QString& file : written) QVERIFY2(file.startsWith(base + "_"), qPrintable(file));
  QCOMPARE(form_->LabelTranslationComplete->text(), QString("Files closed - translation complete"));
}

void FileNameTest::refusedNames_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("refusal");
  const QString separator =
      "The new filename cannot contain \"/\" or \"\\\": the files are always created in the "
      "output directory.";
  const QString forbidden =
      "The new filename cannot contain control characters or any of < > : \" | ? *";
  QTest::newRow("empty") << ""
                         << "Please enter a new filename.";
  QTest::newRow("parent folder") << "../escape" << separator;
  QTest::newRow("sub folder") << "sub/name" << separator;
  QTest::newRow("backslash") << "sub\\name" << separator;
  QTest::newRow("dot dot") << ".."
                           << "The new filename cannot contain \"..\".";
  QTest::newRow("dot dot inside") << "a..b"
                                  << "The new filename cannot contain \"..\".";
  QTest::newRow("colon") << "c:name" << forbidden;
  QTest::newRow("question mark") << "what?" << forbidden;
  QTest::newRow("tab") << "a\tb" << forbidden;
}

// A refused name keeps the dialog open with the focus in the box; the user then gives up.
void FileNameTest::refusedNames() {
  QFETCH(QString, typed);
  QFETCH(QString, refusal);
  form_->SetFileList({CopyFixture("two_areas.gml", temp_->path(), kLongName)});
  ModalResponder responder;
  responder.Message()
      .Answer<TFormFixFilename>([&](TFormFixFilename* dialog) {
        dialog->EditNewFileName->setText(typed);
        QTest::mouseClick(dialog->ButtonUseNewFilename, Qt::LeftButton);
      })
      .Message()
      .Answer<TFormFixFilename>([&](TFormFixFilename* dialog) {
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->focusWidget(), dialog->EditNewFileName);
        QCOMPARE(form_->LabelNewFilename->text(), QString("NoChange"));
        QTest::mouseClick(dialog->ButtonDontChange, Qt::LeftButton);
      });
  form_->BitBtnConvert->click();

  QVERIFY(responder.Finished());
  QCOMPARE(responder.messages, QStringList({kShortenWarning, refusal}));
  QCOMPARE(responder.icons.last(), QMessageBox::Critical);
  // Nothing was written anywhere but under the long name in the output directory.
  QCOMPARE(QDir(temp_->path()).entryList(QDir::Files), QStringList({kLongName}));
  QVERIFY(QFileInfo::exists(output_ + "/" + kLongBase + "_ta.mif"));
}

void FileNameTest::editTakesAtMostTwentyFiveCharacters() {
  QLineEdit* edit = form_->FormFixFilename->EditNewFileName;
  edit->clear();
  QTest::keyClicks(edit, "abcdefghijklmnopqrstuvwxyz");
  QCOMPARE(edit->text(), QString("abcdefghijklmnopqrstuvwxy"));
}

void FileNameTest::dontChangeAfterARenamingKeepsTheOwnName() {
  const QString second = "b" + kLongName;
  form_->SetFileList({CopyFixture("two_areas.gml", temp_->path(), kLongName),
                      CopyFixture("two_areas.gml", temp_->path(), second)});
  ModalResponder responder;
  responder.Message()
      .Answer<TFormFixFilename>([](TFormFixFilename* dialog) {
        dialog->EditNewFileName->setText("first");
        QTest::mouseClick(dialog->ButtonUseNewFilename, Qt::LeftButton);
      })
      .Message()
      .Answer<TFormFixFilename>([](TFormFixFilename* dialog) {
        QCOMPARE(dialog->EditNewFileName->text(), QString("first"));  // kept between showings
        QTest::mouseClick(dialog->ButtonDontChange, Qt::LeftButton);
      });
  form_->BitBtnConvert->click();

  QVERIFY(responder.Finished());
  QVERIFY(QFileInfo::exists(output_ + "/first_ta.mif"));
  QVERIFY(QFileInfo::exists(output_ + "/" + second.chopped(4) + "_ta.mif"));
  QCOMPARE(form_->LabelNumOfLinesRead->text(), QString("Number of lines read: 138"));
}

QTEST_MAIN(FileNameTest)
#include "file_name_test.moc"
