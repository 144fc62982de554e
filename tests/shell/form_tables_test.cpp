// The Qt forms are built from the form tables: every control of every form is there, of its
// place, caption, hint and starting visibility, as the Windows window check reads them too.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include "shell/form_about.h"
#include "shell/form_fix_filename.h"
#include "shell/form_merge_name.h"
#include "shell/form_output_dir.h"
#include "shell_test_support.h"

using namespace quarvel;
using namespace quarvel::test;

namespace {

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString CaptionOf(const QWidget* widget) {
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (const auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
  return {};
}

}  // namespace

class FormTablesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void formsAreTheirTables();
};

void FormTablesTest::formsAreTheirTables() {
  QTemporaryDir temp;
  TFormMain main(SettingsFile(temp.filePath("quarvel.ini")), 1);
  const std::pair<const shell::FormTable*, QWidget*> forms[] = {
      {&shell::MainForm(), &main},
      {&shell::AboutForm(), main.FormAbout},
      {&shell::OutputDirForm(), main.FormOutputDir},
      {&shell::FixFilenameForm(), main.FormFixFilename},
      {&shell::MergeNameForm(), main.FormMergeName},
  };
  for (const auto& [table, form] : forms) {
    QCOMPARE(form->objectName(), Text(table->name));
    QCOMPARE(form->windowTitle(), Text(table->caption));
    QCOMPARE(form->size(), QSize(table->width, table->height));
    for (const shell::ControlEntry& entry : table->controls) {
      const QString name = Text(entry.name);
      const auto* widget = form->findChild<QWidget*>(name);
      QVERIFY2(widget != nullptr, qPrintable(name));
      const QWidget* owner =
          entry.owner.empty() ? form : form->findChild<QWidget*>(Text(entry.owner));
      QVERIFY2(widget->parentWidget() == owner, qPrintable(name));
      QCOMPARE(widget->geometry(),
               QRect(entry.rect.left, entry.rect.top, entry.rect.width, entry.rect.height));
      QCOMPARE(widget->toolTip(), Text(entry.hint));
      if (!CaptionOf(widget).isEmpty() || !entry.caption.empty()) {
        QCOMPARE(CaptionOf(widget), Text(entry.caption));
      }
      QVERIFY2(widget->isHidden() == entry.Has(shell::kHidden), qPrintable(name));
    }
  }
}

QTEST_MAIN(FormTablesTest)
#include "form_tables_test.moc"
