// Takes the README's pictures of the window: after a completed run of the sample, and the
// filename-shortening dialog. Run under an X server (scripts/screenshots.sh uses Xvfb).
//   shell_screenshots SAMPLE.gml OUTPUT_FOLDER
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "shell/form_fix_filename.h"
#include "shell_test_support.h"

using namespace quarvel;
using namespace quarvel::test;

namespace {

// Returns false when the image cannot be written. Pending events run first so that queued repaints
// are done; the picture is then grabbed from the screen by window id, not rendered from the
// widget.
bool Save(QWidget* window, const QString& path) {
  QApplication::processEvents();
  const QPixmap picture = window->screen()->grabWindow(window->winId());
  return picture.save(path);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3) return 2;
  const QString sample = argv[1];
  const QString pictures = argv[2];
  QTemporaryDir temp;
  auto form = OpenWindow(temp.filePath("quarvel.ini"));
  if (!form) return 1;

  const QString data = temp.filePath("data");
  QDir().mkpath(data);
  // The run works on a copy in the temporary folder, which also takes the output, so nothing is
  // written beside the sample.
  QFile::copy(sample, data + "/SX9090_topography.gml");
  form->SetFileList({data + "/SX9090_topography.gml"});
  form->EditOutputDirectory->setText(data);
  form->CheckBoxDepartedMembers->setChecked(true);
  form->BitBtnConvert->click();
  QTest::qWait(200);
  bool saved = Save(form.get(), pictures + "/window-after-run.png");

  form->BitBtnNewFileClick();
  const QString longName = data + "/SX9090_topography_change_only_update_2024.gml";
  QFile::copy(sample, longName);
  form->SetFileList({longName});
  ModalResponder responder;
  // The steps are queued before Convert is clicked, because the click does not return while a box
  // or dialog is open. The message must come first, then the dialog.
  responder.Message().Answer<TFormFixFilename>([&](TFormFixFilename* dialog) {
    dialog->EditNewFileName->setText("SX9090_update");
    QTest::qWait(200);
    // Save stands before the && so that this picture is taken even when the first one failed.
    saved = Save(dialog, pictures + "/filename-dialog.png") && saved;
    dialog->ButtonDontChange->click();
  });
  form->BitBtnConvert->click();
  return saved && responder.Finished() ? 0 : 1;
}
