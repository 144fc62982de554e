// Merging the listed files into one layer set from the window: the box, the name asked for
// and the names refused, the set written and the repeats reported, and plain runs after it.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "shell/form_merge_name.h"
#include "shell_test_support.h"

using namespace quarvel;
using namespace quarvel::test;

namespace {

// Both tiles hold the building ...001's neighbour ...002 at the same version; the first
// holds ...001, the second ...003 in its place.
constexpr char kFirstOnly[] = "osgb1000000012345001";
constexpr char kSecondOnly[] = "osgb1000000012345003";

QStringList Lines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromLatin1(file.readAll()).split("\r\n");
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace

class MergeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void init();
  void cleanup();

  void boxFitsBesideSelectFiles();
  void mergedRunWritesOneSetAndReportsRepeats();
  void runsAfterAMergedRun();
  void refusedNames_data();
  void refusedNames();
  void refusedNameCanBeCorrected();
  void emptyListAsksForNoName();
  void existingSetIsReplacedOnlyWhenConfirmed();

 private:
  // Ticks the box and has responder give name to the name dialog; the caller adds the steps
  // that follow and presses Convert.
  void MergeAs(ModalResponder& responder, const QString& name);

  std::unique_ptr<QTemporaryDir> temp_;
  // Closes, and reports, any box or dialog a test did not expect.
  std::unique_ptr<ModalResponder> guard_;
  std::unique_ptr<TFormMain> form_;
  QString output_;
};

void MergeTest::init() {
  guard_ = std::make_unique<ModalResponder>();
  temp_ = std::make_unique<QTemporaryDir>();
  const QString first = CopyFixture("two_areas.gml", temp_->path(), "a.gml");
  QFile source(first);
  QVERIFY(source.open(QIODevice::ReadOnly));
  QByteArray second = source.readAll();
  QVERIFY(second.contains(kFirstOnly));
  second.replace(kFirstOnly, kSecondOnly);
  QFile target(temp_->filePath("b.gml"));
  QVERIFY(target.open(QIODevice::WriteOnly));
  target.write(second);
  target.close();
  output_ = temp_->filePath("out");
  QDir().mkpath(output_);
  form_ = OpenWindow(temp_->filePath("quarvel.ini"));
  QVERIFY(form_ != nullptr);
  form_->SetFileList({first, target.fileName()});
  form_->EditOutputDirectory->setText(output_);
}

void MergeTest::cleanup() {
  QVERIFY2(guard_->unexpected.isEmpty(), qPrintable(guard_->unexpected.join('\n')));
  form_.reset();
  guard_.reset();
  temp_.reset();
}

void MergeTest::MergeAs(ModalResponder& responder, const QString& name) {
  form_->CheckBoxMerge->setChecked(true);
  responder.Answer<TFormMergeName>([name](TFormMergeName* dialog) {
    // Shown again after a click on OK, the box still has the focus, ready for typing.
    QCOMPARE(dialog->focusWidget(), dialog->EditSetName);
    dialog->EditSetName->setText(name);
    QTest::mouseClick(dialog->ButtonOK, Qt::LeftButton);
  });
}

// The box was added to a window whose controls keep their places: it must find room of its
// own, with its caption whole.
void MergeTest::boxFitsBesideSelectFiles() {
  QCheckBox* box = form_->CheckBoxMerge;
  QVERIFY(box->isVisible());
  QVERIFY(!box->isChecked());
  QCOMPARE(box->parentWidget(), form_->GroupBoxOpenFile);
  QVERIFY(form_->GroupBoxOpenFile->contentsRect().contains(box->geometry()));
  QVERIFY2(box->sizeHint().width() <= box->width(),
           qPrintable(QString::number(box->sizeHint().width())));
  const auto siblings =
      form_->GroupBoxOpenFile->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  for (const QWidget* other : siblings) {
    if (other == box || !other->isVisible()) continue;
    QVERIFY2(!other->geometry().intersects(box->geometry()), qPrintable(other->objectName()));
  }
  QVERIFY(box->toolTip().contains("one layer set"));
}

void MergeTest::mergedRunWritesOneSetAndReportsRepeats() {
  form_->CheckBoxDepartedMembers->setChecked(true);
  ModalResponder responder;
  MergeAs(responder, "delivery");
  responder.Message();  // the repeats, once the run is over
  form_->BitBtnConvert->click();

  QVERIFY(responder.Finished());
  QCOMPARE(responder.messages, QStringList({"Duplicate features dropped: 1"}));
  QCOMPARE(responder.icons, QList<QMessageBox::Icon>({QMessageBox::Information}));
  QVERIFY(form_->GroupBoxStats->isVisible());
  QCOMPARE(form_->LabelNumOfLinesRead->text(), QString("Number of lines read: 138"));
  QCOMPARE(form_->LabelPolys->text(), QString("Polygon objects created:  3"));
  QCOMPARE(form_->LabelTotalDMs->text(), QString("Departed members listed:  1"));

  // Each area once, the first tile's occurrence of the shared one kept in file order.
  QStringList toids;
  for (const QString& row : Lines(output_ + "/delivery_ta.mid")) toids << row.section(',', 0, 0);
  QCOMPARE(toids, QStringList({"1000000012345001", "1000000012345002", "1000000012345003"}));
  const QStringList mif = Lines(output_ + "/delivery_ta.mif");
  QCOMPARE(mif.filter(QRegularExpression("^Region ")).size(), 3);
  // Both tiles list the same departed member; the set lists it once.
  QCOMPARE(Lines(output_ + "/delivery_dm.txt"),
           QStringList({"Departed_members_TOIDs", "1000000098765432"}));
  // Nothing per file, and nothing left unfinished.
  QCOMPARE(QDir(output_).entryList({"a*", "b*", "*.part"}, QDir::Files), QStringList());
  QVERIFY(QFileInfo::exists(output_ + "/delivery_tl.mif"));
}

// The window keeps one conversion for all its runs: a plain run must forget the merge, and a
// later merged run reports only its own repeats.
void MergeTest::runsAfterAMergedRun() {
  const QStringList files = form_->FileList();
  ModalResponder responder;
  MergeAs(responder, "delivery");
  responder.Message();
  form_->BitBtnConvert->click();
  QVERIFY(responder.Finished());
  const QStringList merged = Lines(output_ + "/delivery_ta.mid");
  QCOMPARE(merged.size(), 3);

  QTest::mouseClick(form_->BitBtnNewFile, Qt::LeftButton);
  QVERIFY(form_->CheckBoxMerge->isVisible());
  form_->CheckBoxMerge->setChecked(false);
  form_->SetFileList(files);
  form_->BitBtnConvert->click();
  QCOMPARE(form_->LabelTranslationComplete->text(), QString("Files closed - translation complete"));
  QCOMPARE(Lines(output_ + "/a_ta.mid").size(), 2);
  QCOMPARE(Lines(output_ + "/b_ta.mid").size(), 2);
  QCOMPARE(Lines(output_ + "/delivery_ta.mid"), merged);

  QTest::mouseClick(form_->BitBtnNewFile, Qt::LeftButton);
  form_->SetFileList(files);
  MergeAs(responder, "again");
  responder.Message();
  form_->BitBtnConvert->click();
  QVERIFY(responder.Finished());
  QCOMPARE(responder.messages,
           QStringList({"Duplicate features dropped: 1", "Duplicate features dropped: 1"}));
  QCOMPARE(Lines(output_ + "/again_ta.mid"), merged);
}

void MergeTest::refusedNames_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("refusal");
  QTest::newRow("empty") << ""
                         << "The name of the layer set cannot be empty.";
  QTest::newRow("path") << "a/b"
                        << "The name of the layer set cannot contain \"/\" or \"\\\": the files "
                           "are always created in the output directory.";
  QTest::newRow("backslash") << "a\\b"
                             << "The name of the layer set cannot contain \"/\" or \"\\\": the "
                                "files are always created in the output directory.";
  QTest::newRow("parent") << ".."
                          << "The name of the layer set cannot contain \"..\".";
  QTest::newRow("colon") << "c:set"
                         << "The name of the layer set cannot contain control characters or any "
                            "of < > : \" | ? *";
  QTest::newRow("tab") << "a\tb"
                       << "The name of the layer set cannot contain control characters or any of "
                          "< > : \" | ? *";
  QTest::newRow("device") << "con"
                          << "The name of the layer set cannot be a name that Windows keeps for a "
                             "device: CON, PRN, AUX, NUL, COM1 to COM9 or LPT1 to LPT9, with or "
                             "without an extension.";
}

// A refused name keeps the dialog open with the focus in the box; the user then gives up,
// and nothing runs.
void MergeTest::refusedNames() {
  QFETCH(QString, typed);
  QFETCH(QString, refusal);
  ModalResponder responder;
  MergeAs(responder, typed);
  responder.Message().Answer<TFormMergeName>([](TFormMergeName* dialog) {
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->focusWidget(), dialog->EditSetName);
    QTest::mouseClick(dialog->ButtonCancel, Qt::LeftButton);
  });
  form_->BitBtnConvert->click();

  QVERIFY(responder.Finished());
  QCOMPARE(responder.messages, QStringList({refusal}));
  QCOMPARE(responder.icons, QList<QMessageBox::Icon>({QMessageBox::Critical}));
  QCOMPARE(QDir(output_).entryList(QDir::Files), QStringList());
  QCOMPARE(QDir(temp_->path()).entryList(QDir::Files), QStringList({"a.gml", "b.gml"}));
  QVERIFY(form_->GroupBoxOpenFile->isVisible());
  QVERIFY(form_->LabelSelect->isVisible());
  QVERIFY(form_->BitBtnConvert->isVisible() && form_->BitBtnConvert->isEnabled());
  QVERIFY(!form_->GroupBoxStats->isVisible());
}

void MergeTest::refusedNameCanBeCorrected() {
  ModalResponder responder;
  MergeAs(responder, "a/b");
  responder.Message()
      .Answer<TFormMergeName>([](TFormMergeName* dialog) {
        dialog->EditSetName->setText("corrected");
        QTest::mouseClick(dialog->ButtonOK, Qt::LeftButton);
      })
      .Message();
  form_->BitBtnConvert->click();

  QVERIFY(responder.Finished());
  QCOMPARE(responder.messages.last(), QString("Duplicate features dropped: 1"));
  QCOMPARE(Lines(output_ + "/corrected_ta.mid").size(), 3);
  QCOMPARE(QDir(output_).entryList({"a*"}, QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// With nothing to merge the run reports the empty list as without merging.
void MergeTest::emptyListAsksForNoName() {
  form_->SetFileList({});
  form_->CheckBoxMerge->setChecked(true);
  ModalResponder responder;
  responder.Message();
  form_->BitBtnConvert->click();

  QVERIFY(responder.Finished());
  QCOMPARE(responder.messages, QStringList({"GML file(s) not selected!"}));
  QVERIFY(form_->LabelSelect->isVisible());
}

// A merge into a name the folder holds, in any letter case, asks first; Enter answers No,
// which leaves the set and starts nothing.
void MergeTest::existingSetIsReplacedOnlyWhenConfirmed() {
  ModalResponder responder;
  MergeAs(responder, "delivery");
  responder.Message();
  form_->BitBtnConvert->click();
  QVERIFY(responder.Finished());
  QTest::mouseClick(form_->BitBtnNewFile, Qt::LeftButton);
  const QString first = temp_->filePath("a.gml");
  QFile set(output_ + "/delivery_ta.mid");
  QVERIFY(set.open(QIODevice::ReadOnly));
  const QByteArray before = set.readAll();
  set.close();

  QStringList questions;
  const auto question = [&questions](bool yes) {
    return [&questions, yes](QMessageBox* box) {
      questions << box->text();
      QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
      if (yes) {
        box->button(QMessageBox::Yes)->click();
      } else {
        QTest::keyClick(box, Qt::Key_Return);
      }
    };
  };
  form_->SetFileList({first});
  MergeAs(responder, "DELIVERY");
  responder.Answer<QMessageBox>(question(false));
  form_->BitBtnConvert->click();
  QVERIFY(responder.Finished());
  QCOMPARE(questions, QStringList({"The layer set DELIVERY already exists in " +
                                   QDir::toNativeSeparators(output_) + ". Replace it?"}));
  QVERIFY(set.open(QIODevice::ReadOnly));
  QCOMPARE(set.readAll(), before);
  set.close();
  QVERIFY(form_->LabelSelect->isVisible());
  QVERIFY(form_->BitBtnConvert->isVisible() && form_->BitBtnConvert->isEnabled());
  QVERIFY(!form_->GroupBoxStats->isVisible());

  MergeAs(responder, "delivery");
  responder.Answer<QMessageBox>(question(true)).Message();
  form_->BitBtnConvert->click();
  QVERIFY(responder.Finished());
  QCOMPARE(questions.size(), 2);
  QCOMPARE(responder.messages.last(), QString("Duplicate features dropped: 0"));
  QCOMPARE(Lines(output_ + "/delivery_ta.mid").size(), 2);  // a.gml's two areas alone
}

QTEST_MAIN(MergeTest)
#include "merge_test.moc"
