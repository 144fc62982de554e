/*
 * Drives the window's modal boxes and dialogs from a timer, which keeps firing in the event loop a
 * modal widget runs while its caller is blocked. A test queues its steps first, then triggers the
 * action; Poll gives the active modal widget to the front step, or closes and records it once
 * patience runs out. The remaining helpers open a window, log its state labels as they show, and
 * prepare or read files.
 */
#include "shell_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <utility>

namespace quarvel::test {

namespace {

constexpr int kPollMilliseconds = 10;
constexpr int kPatiencePolls = 300;  // 3 s for a modal widget no step answers

}  // namespace

ModalResponder::ModalResponder() {
  timer_.setInterval(kPollMilliseconds);
  connect(&timer_, &QTimer::timeout, this, &ModalResponder::Poll);
  timer_.start();
}

ModalResponder& ModalResponder::Message(QMessageBox::StandardButton button) {
  steps_.push_back({[button](QWidget* modal) {
                      auto* box = qobject_cast<QMessageBox*>(modal);
                      // A box without the wanted button does not match, so it ends up in
                      // unexpected.
                      return box != nullptr && box->button(button) != nullptr;
                    },
                    [this, button](QWidget* modal) {
                      auto* box = qobject_cast<QMessageBox*>(modal);
                      messages << box->text();
                      icons << box->icon();
                      box->button(button)->click();
                    }});
  return *this;
}

void ModalResponder::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (answering_ || modal == nullptr || !modal->isVisible()) return;
  if (modal != lastModal_) idlePolls_ = 0;
  lastModal_ = modal;
  if (!steps_.empty() && steps_.front().matches(modal)) {
    // Copied because pop_front destroys the step that holds it.
    auto answer = steps_.front().answer;
    steps_.pop_front();
    idlePolls_ = 0;
    answering_ = true;
    // Deferred so that Poll has returned before the answer runs, since an answer may open another
    // modal widget and block. answering_ stops a second step from starting meanwhile, and is
    // cleared first so that polling works during the answer. The QPointer is null if the widget
    // was deleted in between.
    QTimer::singleShot(0, this, [this, answer, target = QPointer<QWidget>(modal)] {
      answering_ = false;
      if (target) answer(target);
    });
    return;
  }
  if (++idlePolls_ < kPatiencePolls) return;
  const auto* box = qobject_cast<QMessageBox*>(modal);
  unexpected << modal->metaObject()->className() + QString(": ") + (box ? box->text() : "");
  modal->close();
  // A widget that stays open after close() gets a full new wait before it is reported again.
  idlePolls_ = 0;
}

StateLabelRecorder::StateLabelRecorder(TFormMain& form) {
  for (QLabel* label : {form.LabelSelect, form.LabelLoading, form.LabelTranslating,
                        form.LabelTranslationComplete}) {
    label->installEventFilter(this);
  }
}

bool StateLabelRecorder::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    shown << watched->objectName() + ": " + qobject_cast<QLabel*>(watched)->text();
  }
  // False lets the label handle the event as usual.
  return false;
}

std::unique_ptr<TFormMain> OpenWindow(const QString& settingsPath,
                                      shell::MainWindowModel::Clock clock) {
  auto form = std::make_unique<TFormMain>(SettingsFile(settingsPath), 1, std::move(clock));
  form->show();
  if (!QTest::qWaitFor([&] { return form->isEnabled(); }, 2000)) return nullptr;
  return form;
}

QString CopyFixture(const QString& fixture, const QString& folder, const QString& name) {
  const QString path = QDir(folder).filePath(name);
  QFile::copy(QString(QUARVEL_FIXTURES) + "/shell/" + fixture, path);
  return path;
}

QString StoredDefaultPath(const QString& path) {
  return QSettings(path, QSettings::IniFormat).value("Files/DefaultPath").toString();
}

}  // namespace quarvel::test
