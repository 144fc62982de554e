// Helpers for the desktop window's tests: answering modal boxes and dialogs as a user would,
// recording the state labels a run shows, and opening a window on a settings file of its own.
#pragma once

#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>

#include "shell/form_main.h"

namespace quarvel::test {

// Answers modal widgets in turn while the code under test runs its own event loops. A modal
// widget that no step expects is recorded and closed, so a test fails instead of hanging.
class ModalResponder : public QObject {
 public:
  // A step answers the first modal widget it matches. Its answer runs from a timer of its
  // own, so that boxes the answer itself opens are answered in turn.
  struct Step {
    std::function<bool(QWidget* modal)> matches;
    std::function<void(QWidget* modal)> answer;
  };

  ModalResponder();

  // Records the box's text and presses button.
  ModalResponder& Message(QMessageBox::StandardButton button = QMessageBox::Ok);
  // Hands the dialog of type Dialog to answer.
  template <typename Dialog>
  ModalResponder& Answer(std::function<void(Dialog*)> answer) {
    steps_.push_back({[](QWidget* modal) { return qobject_cast<Dialog*>(modal) != nullptr; },
                      [answer](QWidget* modal) { answer(qobject_cast<Dialog*>(modal)); }});
    return *this;
  }

  bool Finished() const { return steps_.empty(); }
  QStringList messages;  // texts of the boxes answered, in order
  QList<QMessageBox::Icon> icons;
  QStringList unexpected;  // modal widgets no step answered

 private:
  void Poll();

  QTimer timer_;
  std::deque<Step> steps_;
  int idlePolls_ = 0;
  bool answering_ = false;
  QPointer<QWidget> lastModal_;  // an answer is scheduled and has not started yet
};

// The texts the state labels of the top panel show, in the order they appear.
class StateLabelRecorder : public QObject {
 public:
  explicit StateLabelRecorder(TFormMain& form);
  bool eventFilter(QObject* watched, QEvent* event) override;
  QStringList shown;  // "LabelName: text"
};

// A main window on a settings file in a folder of its own, past its splash.
std::unique_ptr<TFormMain> OpenWindow(
    const QString& settingsPath,
    shell::MainWindowModel::Clock clock = std::chrono::steady_clock::now);

// A copy of the fixture under folder, named name; returns its path.
QString CopyFixture(const QString& fixture, const QString& folder, const QString& name);

// The value of DefaultPath in the settings file at path.
QString StoredDefaultPath(const QString& path);

}  // namespace quarvel::test
