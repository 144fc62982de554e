#include "shell/qt_host.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include "shell/form_fix_filename.h"
#include "shell/form_main.h"
#include "shell/form_output_dir.h"

namespace quarvel {

namespace {

constexpr qint64 kRefreshMilliseconds = 40;

QString FromEngine(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void QtHost::Refresh(bool force) {
  if (!force && sinceRefresh_.isValid() && sinceRefresh_.elapsed() < kRefreshMilliseconds) {
    return;
  }
  if (progressChanged_) form_.ShowProgress(lineIndex_, lineCount_, fraction_);
  if (pairsChanged_) form_.ShowCoordinatePairs(pairs_);
  progressChanged_ = pairsChanged_ = false;
  QApplication::processEvents();
  sinceRefresh_.restart();
}

void QtHost::StageChanged(RunStage stage, std::string_view text) {
  if (stage == RunStage::ScanStarted) progressChanged_ = false;
  // The last figures of a file are shown before its progress display goes.
  if (stage == RunStage::ClosingFiles) Refresh(true);
  form_.ShowStage(stage, FromEngine(text));
  Refresh(true);
}

void QtHost::Progress(std::int64_t lineIndex, std::int64_t lineCount, double fraction) {
  lineIndex_ = lineIndex;
  lineCount_ = lineCount;
  fraction_ = fraction;
  progressChanged_ = true;
  Refresh(false);
}

void QtHost::CoordinatesRead(std::int64_t pairs) {
  pairs_ = pairs;
  pairsChanged_ = true;
  Refresh(false);
}

void QtHost::Message(MessageKind kind, std::string_view text) {
  // A run stopped on the user's request ends quietly: the user asked for it.
  if (kind == MessageKind::Error && form_.StopRequested()) return;
  form_.ShowMessage(kind, FromEngine(text));
}

std::string QtHost::AskOutputDirectory(std::string_view /*missingDirectory*/) {
  form_.FormOutputDir->exec();
  return QFile::encodeName(form_.EditOutputDirectory->text()).toStdString();
}

std::optional<std::string> QtHost::AskShortName(std::string_view /*inputName*/) {
  form_.LabelNewFilename->setText(kNoChange);
  form_.FormFixFilename->exec();
  const QString handOffName = form_.LabelNewFilename->text();
  if (handOffName == kNoChange) return std::nullopt;
  // The dialog's answer carries ".gml" for the extension the run cuts off.
  return QFile::encodeName(handOffName.chopped(4)).toStdString();
}

}  // namespace quarvel
