// The main window's behaviour: what the splash, a run, its end and New File show, enable and
// hide, the statistics lines, the progress display and the settings kept at closing. The
// toolkit's window forwards its events here and shows what the model sets through its view.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "shell_model/form_view.h"
#include "shell_model/settings_file.h"

namespace quarvel {
struct MergePlan;
}

namespace quarvel::shell {

// The help page for a program in programFolder: beside it as built, or with the documentation
// once installed.
std::string LocateHelpFile(const std::string& programFolder);

// The percentage shown beside the bar: one decimal, the user's decimal point, " %".
std::string PercentText(std::int64_t lineIndex, std::int64_t lineCount, double fraction,
                        char decimalPoint);

class MainWindowModel {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Pending progress is shown at most this often, so that reports do not turn into repaints.
  static constexpr std::chrono::milliseconds kRefreshInterval{40};

  MainWindowModel(MainWindowView& view, SettingsFile settings, std::string helpFile,
                  Clock clock = std::chrono::steady_clock::now);
  ~MainWindowModel();
  MainWindowModel(const MainWindowModel&) = delete;
  MainWindowModel& operator=(const MainWindowModel&) = delete;

  // Events of the window, named as the window's handlers.
  void FormCreate();
  void FormShow();
  void Timer1Timer();
  void BitBtnSelectFilesClick();
  void BitBtnDirectoryClick() { view_.ShowOutputDirForm(); }
  void BitBtnConvertClick();
  // Applies the listed files, change-only updates, to a layer set the user picks.
  void BitBtnUpdateClick();
  void BitBtnNewFileClick();
  void BitBtnHelpClick();
  void BitBtnAboutClick() { view_.ShowAboutForm(); }
  // The window is asked to close (Close button or close box): true when it may. During a run
  // it asks whether to stop; the window then closes once the current file's outputs are
  // closed.
  bool FormCloseQuery();

  // Replaces the file list by files, sorted as the list sorts.
  void SetFileList(std::vector<std::string> files);
  // Files and folders dropped on the window join the listed ones, a folder standing for the
  // delivery files directly in it. Refused, as AcceptsDrops tells, during a run and while the
  // file group is hidden.
  void FilesDropped(std::vector<std::string> paths);
  bool AcceptsDrops() const;
  // The run's display, as the engine reports it.
  void ShowProgress(std::int64_t lineIndex, std::int64_t lineCount, double fraction);

  bool Running() const { return running_; }
  bool StopRequested() const { return stopRequested_; }
  const SettingsFile& Settings() const { return settings_; }
  const std::string& HelpFile() const { return helpFile_; }

 private:
  class Host;

  void ShowStage(RunStage stage, const std::string& text);
  void ShowConverting();
  void ShowFileChoice();
  void ShowFailed();
  void ShowStatistics();
  void SetWaitCursor(bool wait);
  bool PrepareMergedSet();
  void ForgetMergedSet();
  void FormClose();

  MainWindowView& view_;
  SettingsFile settings_;
  std::string helpFile_;
  std::unique_ptr<Host> host_;
  Conversion conversion_;
  std::unique_ptr<MergePlan> plan_;  // what a merged run keeps, alive for the run
  bool running_ = false;
  bool stopRequested_ = false;
  std::atomic<bool> updateStop_{false};  // an update's stop, as conversion_ holds its own
  bool waitCursor_ = false;
  int progressMaximum_ = 0;  // the bar's range is kept from file to file
};

}  // namespace quarvel::shell
