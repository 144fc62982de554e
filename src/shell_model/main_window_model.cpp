#include "shell_model/main_window_model.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "engine/file_list.h"
#include "engine/output_paths.h"
#include "engine/statistics_labels.h"
#include "input/native_path.h"
#include "merge/existing_set.h"
#include "merge/merge_run.h"
#include "parallel/staging_folder.h"
#include "shell_model/dialogs.h"
#include "shell_model/form_tables.h"
#include "update/update_run.h"

namespace quarvel::shell {

namespace {

// The label each statistic is shown in, in the order of kStatisticsLabels; after New File
// it holds the statistic's text alone.
constexpr std::array<std::string_view, kStatisticsLabels.size()> kStatisticsControls = {
    "LabelNumOfLinesRead", "LabelPolys",        "LabelLines",   "LabelPoints",
    "LabelText",           "LabelCartoSymbols", "LabelTotalDMs"};

constexpr std::array kRunDisplay = {"LabelProgress", "ProgressBarConvert", "LabelProgresspercent",
                                    "LabelCoordsRead", "LabelCoordPairs"};
// What a run disables and its end enables again.
constexpr std::array kRunLockedButtons = {"BitBtnConvert", "BitBtnClose", "BitBtnHelp",
                                          "BitBtnAbout"};

// A folder as a sentence names it: the system's separators, none at the end but for a root.
std::string FolderText(const std::string& folder) {
  std::filesystem::path path = PathOf(folder);
  if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
  return NativeSeparators(Utf8Of(path));
}

}  // namespace

std::string LocateHelpFile(const std::string& programFolder) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  const fs::path folder = PathOf(programFolder);
  const fs::path beside = folder / "quarvel.html";
  const fs::path installed = folder / ".." / "share" / "doc" / "quarvel" / "quarvel.html";
  if (!fs::exists(beside, ignored) && fs::exists(installed, ignored)) {
    return Utf8Of(installed.lexically_normal());
  }
  return Utf8Of(beside);
}

std::string PercentText(std::int64_t lineIndex, std::int64_t lineCount, double fraction,
                        char decimalPoint) {
  const double percent =
      lineCount > 0 ? 100.0 * static_cast<double>(lineIndex) / static_cast<double>(lineCount)
                    : 100.0 * fraction;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", percent);
  std::string shown = text;
  // snprintf follows the C locale, which the program never changes.
  std::replace(shown.begin(), shown.end(), '.', decimalPoint);
  return shown;
}

// The model's side of a conversion. The run happens on the window's thread; the host keeps
// the window alive by letting it process pending events, at most every kRefreshInterval, so
// that coordinate reports do not turn into repaints.
class MainWindowModel::Host final : public ConversionHost {
 public:
  Host(MainWindowModel& model, Clock clock) : model_(model), clock_(std::move(clock)) {}

  void StageChanged(RunStage stage, std::string_view text) override {
    if (stage == RunStage::ScanStarted) progressChanged_ = false;
    // The last figures of a file are shown before its progress display goes.
    if (stage == RunStage::ClosingFiles) Refresh(true);
    if (stage == RunStage::Failed) {
      // The window answers its pending messages before it offers the list and New File again:
      // a click on them must reach the window after the run, not inside it.
      Refresh(true);
      model_.ShowStage(stage, std::string(text));
      return;
    }
    model_.ShowStage(stage, std::string(text));
    Refresh(true);
  }

  void Progress(std::int64_t lineIndex, std::int64_t lineCount, double fraction) override {
    lineIndex_ = lineIndex;
    lineCount_ = lineCount;
    fraction_ = fraction;
    progressChanged_ = true;
    Refresh(false);
  }

  void CoordinatesRead(std::int64_t pairs) override {
    pairs_ = pairs;
    pairsChanged_ = true;
    Refresh(false);
  }

  void Message(MessageKind kind, std::string_view text) override {
    if (kind == MessageKind::LongName) {
      model_.view_.ShowBox(BoxKind::Warning,
                           "The filenames should be shortened to avoid import problems in "
                           "MapInfo. Click OK to fix this.");
      return;
    }
    // A run stopped on the user's request ends quietly: the user asked for it.
    if (kind == MessageKind::Error && model_.stopRequested_) return;
    model_.view_.ShowBox(kind == MessageKind::Error ? BoxKind::Error : BoxKind::Warning,
                         std::string(text));
  }

  std::string AskOutputDirectory(std::string_view /*missingDirectory*/) override {
    model_.view_.ShowOutputDirForm();
    return model_.view_.Text("EditOutputDirectory");
  }

  std::optional<std::string> AskShortName(std::string_view /*inputName*/) override {
    MainWindowView& view = model_.view_;
    view.SetText("LabelNewFilename", kNoChange);
    view.ShowFixFilenameForm();
    const std::string handOff = view.Text("LabelNewFilename");
    // The answer carries ".gml" for the extension the run cuts off.
    if (handOff == kNoChange || handOff.size() < 4) return std::nullopt;
    return handOff.substr(0, handOff.size() - 4);
  }

 private:
  void Refresh(bool force) {
    const auto now = clock_();
    if (!force && refreshed_ && now - lastRefresh_ < kRefreshInterval) return;
    if (progressChanged_) model_.ShowProgress(lineIndex_, lineCount_, fraction_);
    if (pairsChanged_) model_.view_.SetText("LabelCoordPairs", std::to_string(pairs_));
    progressChanged_ = pairsChanged_ = false;
    model_.view_.ProcessPendingEvents();
    lastRefresh_ = clock_();
    refreshed_ = true;
  }

  MainWindowModel& model_;
  Clock clock_;
  std::chrono::steady_clock::time_point lastRefresh_;
  bool refreshed_ = false;
  std::int64_t lineIndex_ = 0;
  std::int64_t lineCount_ = 0;
  double fraction_ = 0;
  std::int64_t pairs_ = 0;
  bool progressChanged_ = false;
  bool pairsChanged_ = false;
};

MainWindowModel::MainWindowModel(MainWindowView& view, SettingsFile settings, std::string helpFile,
                                 Clock clock)
    : view_(view),
      settings_(std::move(settings)),
      helpFile_(std::move(helpFile)),
      host_(std::make_unique<Host>(*this, std::move(clock))),
      conversion_(*host_) {}

MainWindowModel::~MainWindowModel() = default;

void MainWindowModel::FormCreate() {
  view_.SetText("EditOutputDirectory", settings_.ReadDefaultPath());
  view_.SetFormEnabled(false);
}

void MainWindowModel::FormShow() {
  view_.Move("PanelSplash", kSplashPlace.left, kSplashPlace.top);
  view_.SetVisible("PanelSplash", true);
}

void MainWindowModel::Timer1Timer() {
  view_.SetVisible("PanelSplash", false);
  view_.SetVisible("LabelSelect", true);
  view_.SetFormEnabled(true);
}

void MainWindowModel::SetFileList(std::vector<std::string> files) {
  SortFileList(files);
  view_.SetFileItems(files);
}

void MainWindowModel::BitBtnSelectFilesClick() {
  if (auto files = view_.AskInputFiles()) SetFileList(std::move(*files));
}

namespace {

// The file list's reasons are worded for the command line; a box shows them as a sentence.
std::string BoxSentence(std::string reason) {
  if (!reason.empty() && reason.front() >= 'a' && reason.front() <= 'z') {
    reason.front() = static_cast<char>(reason.front() - 'a' + 'A');
  }
  return reason + ".";
}

}  // namespace

bool MainWindowModel::AcceptsDrops() const {
  return !running_ && view_.Visible("GroupBoxOpenFile");
}

void MainWindowModel::FilesDropped(std::vector<std::string> paths) {
  if (!AcceptsDrops() || paths.empty()) return;
  ExpandedFiles dropped = ExpandFileArguments(paths, false);
  if (!dropped.error.empty()) {
    view_.ShowBox(BoxKind::Error, BoxSentence(dropped.error));
    return;
  }
  // Unlike the file dialog's choice, a drop adds: files are often gathered from several
  // folders, one drop at a time.
  std::vector<std::string> files = view_.FileItems();
  for (std::string& file : dropped.files) {
    if (std::find(files.begin(), files.end(), file) == files.end()) {
      files.push_back(std::move(file));
    }
  }
  SetFileList(std::move(files));
}

void MainWindowModel::BitBtnConvertClick() {
  if (running_) return;
  RunSettings& run = conversion_.Settings;
  run.files = view_.FileItems();
  run.outputDirectory = view_.Text("EditOutputDirectory");
  run.product = view_.Checked("RadioButtonAddress") ? Product::Address
                : view_.Checked("RadioButtonITN")   ? Product::ITN
                                                    : Product::Topo;
  run.departedMembers = view_.Checked("CheckBoxDepartedMembers");
  // One conversion serves every run: a plain run must not write into a former run's set.
  ForgetMergedSet();
  // An empty list is reported by the run, as without merging.
  const bool merging = view_.Checked("CheckBoxMerge") && !run.files.empty();
  if (!merging) {
    if (const std::optional<std::string> clash = FindLayerSetClash(run.files)) {
      view_.ShowBox(BoxKind::Error, *clash);
      return;
    }
  }
  if (merging && !PrepareMergedSet()) return;
  if (!run.files.empty()) view_.SetVisible("LabelSelect", false);

  running_ = true;
  stopRequested_ = false;
  // The engine counts repeats over the conversion's life; this run's are the difference.
  const std::int64_t droppedBefore = conversion_.Stats().duplicatesDropped;
  const RunOutcome outcome = conversion_.ConvertFiles();
  running_ = false;
  // The window's runs stage nothing, but the command line's killed ones may have left their
  // staging folders here.
  if (outcome.completed) RemoveAbandonedStagingFolders(conversion_.OutputDirectory());
  const std::int64_t dropped = conversion_.Stats().duplicatesDropped - droppedBefore;
  ForgetMergedSet();
  view_.SetText("EditOutputDirectory", conversion_.OutputDirectory());
  if (outcome.completed) {
    ShowStatistics();
    if (!outcome.productNote.empty()) view_.ShowBox(BoxKind::Warning, outcome.productNote);
    if (merging) {
      view_.ShowBox(BoxKind::Information,
                    std::string(kDuplicatesLabel.text) + std::to_string(dropped));
    }
  }
  if (stopRequested_) view_.CloseWindow();
}

void MainWindowModel::BitBtnUpdateClick() {
  if (running_) return;
  // The set first, where sets are written; then, when none are listed, the changes to apply.
  const std::optional<std::string> layerFile =
      view_.AskLayerSetFile(view_.Text("EditOutputDirectory"));
  if (!layerFile) return;
  const std::optional<HeldSet> held = HeldSetOf(*layerFile);
  if (!held) {
    view_.ShowBox(BoxKind::Error, *layerFile +
                                      " is not a layer file of a set made with Merge: the set's "
                                      "other layer files must be beside it.");
    return;
  }
  if (view_.FileItems().empty()) {
    std::optional<std::vector<std::string>> chosen = view_.AskInputFiles();
    if (!chosen || chosen->empty()) return;
    SetFileList(std::move(*chosen));
  }
  const std::vector<std::string> files = view_.FileItems();
  if (const std::optional<std::string> other = FileOfOtherProduct(files, held->product)) {
    view_.ShowBox(BoxKind::Error,
                  *other + " is of another product than the layer set " + held->name + ".");
    return;
  }
  UpdateSettings settings;
  settings.files = files;
  settings.outputDirectory = held->directory;
  settings.name = held->name;
  settings.product = held->product;
  settings.jobs = 1;  // on this thread, which keeps the window answering between lines
  settings.stop = &updateStop_;
  view_.SetVisible("LabelSelect", false);
  running_ = true;
  stopRequested_ = false;
  updateStop_ = false;
  const UpdateOutcome outcome = RunUpdate(settings, *host_);
  running_ = false;
  SetWaitCursor(false);
  ShowFileChoice();
  // An update that completed although stopped had already begun to replace the set; the
  // user asked to close, not to read its figures.
  if (outcome.run.completed && !stopRequested_) {
    view_.ShowBox(BoxKind::Information, UpdateReport(outcome.stats) + outcome.run.resultText);
  }
  if (stopRequested_) view_.CloseWindow();
}

bool MainWindowModel::PrepareMergedSet() {
  const std::optional<std::string> name = view_.ShowMergeNameForm();
  if (!name) return false;
  // One Enter on the name offered would otherwise write over a set that updates have kept
  // current, which its delivery cannot make again.
  const RunSettings& run = conversion_.Settings;
  const std::string folder =
      run.outputDirectory.empty() ? FolderOf(run.files.front()) : run.outputDirectory;
  if (ExistingSetFile(folder, *name) &&
      !view_.AskYesNo("The layer set " + *name + " already exists in " + FolderText(folder) +
                      ". Replace it?")) {
    return false;
  }
  // The survey reads every file once before the run shows anything.
  SetWaitCursor(true);
  view_.SetStatusText("Surveying the files for the merged layer set...");
  const unsigned jobs = std::max(1U, std::thread::hardware_concurrency());
  plan_ = std::make_unique<MergePlan>();
  PrepareMerge(conversion_.Settings, *name, jobs, *plan_);
  view_.SetStatusText("");
  SetWaitCursor(false);
  return true;
}

void MainWindowModel::ForgetMergedSet() {
  RunSettings& run = conversion_.Settings;
  run.mergeName.clear();
  run.merge = nullptr;
  run.departedList = nullptr;
  // A delivery's index can be large; it is of no use once its run is over.
  plan_.reset();
}

void MainWindowModel::ShowStage(RunStage stage, const std::string& text) {
  switch (stage) {
    case RunStage::Loading:
      view_.SetVisible("LabelLoading", true);
      ShowConverting();
      view_.SetText("LabelTranslating", "");
      SetWaitCursor(true);
      break;
    case RunStage::Translating:
      SetWaitCursor(false);
      view_.SetVisible("LabelTranslationComplete", false);
      view_.SetVisible("LabelLoading", false);
      view_.SetText("LabelTranslating", text);
      view_.SetVisible("LabelTranslating", true);
      break;
    case RunStage::ScanStarted:
      // The last file's figures must not show while this one starts.
      view_.SetProgress(0, progressMaximum_);
      view_.SetText("LabelProgresspercent", PercentText(0, 0, 0, view_.DecimalPoint()));
      for (const char* control : kRunDisplay) view_.SetVisible(control, true);
      break;
    case RunStage::ClosingFiles:
      view_.SetVisible("LabelTranslating", false);
      view_.SetText("LabelTranslationComplete", text);
      view_.Move("LabelTranslationComplete", 10, 15);
      view_.SetVisible("LabelTranslationComplete", true);
      for (const char* control : kRunDisplay) {
        // The percentage stays, showing how far the last file went.
        if (std::string_view(control) != "LabelProgresspercent") {
          view_.SetVisible(control, false);
        }
      }
      break;
    case RunStage::Completed:
      view_.SetText("LabelTranslationComplete", text);
      break;
    case RunStage::Failed:
      ShowFailed();
      break;
  }
}

void MainWindowModel::ShowConverting() {
  view_.SetVisible("GroupBoxOpenFile", false);
  view_.SetVisible("RadioGroupType", false);
  view_.SetVisible("BitBtnUpdate", false);
  for (const char* button : kRunLockedButtons) view_.SetEnabled(button, false);
}

void MainWindowModel::ShowFailed() {
  SetWaitCursor(false);
  for (const char* button : kRunLockedButtons) view_.SetEnabled(button, true);
  // The list, the folder and the product can be put right and Convert pressed again, or the
  // list started afresh with New File. The bar and the figures stood where the file group
  // and the product buttons stand.
  for (const char* control : kRunDisplay) view_.SetVisible(control, false);
  view_.SetVisible("GroupBoxOpenFile", true);
  view_.SetVisible("RadioGroupType", true);
  view_.SetVisible("BitBtnUpdate", true);
  view_.Move("BitBtnNewFile", kNewFilePlace.left, kNewFilePlace.top);
  view_.SetVisible("BitBtnNewFile", true);
}

void MainWindowModel::ShowStatistics() {
  const RunCounters& stats = conversion_.Stats();
  for (std::size_t i = 0; i < kStatisticsLabels.size(); ++i) {
    const StatisticsLabel& label = kStatisticsLabels[i];
    const std::string_view name = kStatisticsControls[i];
    view_.SetText(name, view_.Text(name) + std::to_string(stats.*label.counter));
    view_.SetVisible(
        name, !ShownOnlyWithDepartedMembers(label) || view_.Checked("CheckBoxDepartedMembers"));
  }
  view_.SetVisible("GroupBoxStats", true);
  view_.ProcessPendingEvents();
  view_.Move("BitBtnNewFile", kConvertPlace.left, kConvertPlace.top);
  view_.SetVisible("BitBtnNewFile", true);
  view_.SetEnabled("BitBtnConvert", true);
  view_.SetVisible("BitBtnConvert", false);
  for (const char* button : {"BitBtnClose", "BitBtnHelp", "BitBtnAbout"}) {
    view_.SetEnabled(button, true);
  }
}

void MainWindowModel::ShowProgress(std::int64_t lineIndex, std::int64_t lineCount,
                                   double fraction) {
  constexpr int kFractionSteps = 1000;
  if (lineCount > 0 && lineCount <= INT_MAX) {
    progressMaximum_ = static_cast<int>(lineCount);
    view_.SetProgress(static_cast<int>(std::min(lineIndex, lineCount)), progressMaximum_);
  } else {
    // Lines not known in advance (compressed input): the bar follows the bytes read.
    progressMaximum_ = kFractionSteps;
    view_.SetProgress(static_cast<int>(fraction * kFractionSteps), kFractionSteps);
  }
  view_.SetText("LabelProgresspercent",
                PercentText(lineIndex, lineCount, fraction, view_.DecimalPoint()));
}

void MainWindowModel::SetWaitCursor(bool wait) {
  if (wait == waitCursor_) return;
  view_.SetWaitCursor(wait);
  waitCursor_ = wait;
}

// The form as before a run, the file list kept: an update's end shows its statistics in a
// box, not in the conversion's statistics lines.
void MainWindowModel::ShowFileChoice() {
  for (const char* control : kRunDisplay) view_.SetVisible(control, false);
  view_.SetVisible("LabelLoading", false);
  view_.SetVisible("LabelTranslating", false);
  view_.SetVisible("LabelTranslationComplete", false);
  view_.SetVisible("GroupBoxOpenFile", true);
  view_.SetVisible("RadioGroupType", true);
  view_.SetVisible("BitBtnUpdate", true);
  view_.SetVisible("LabelSelect", true);
  view_.SetVisible("BitBtnNewFile", false);
  for (const char* button : kRunLockedButtons) view_.SetEnabled(button, true);
}

void MainWindowModel::BitBtnNewFileClick() {
  view_.SetVisible("BitBtnConvert", true);
  view_.SetVisible("LabelTranslationComplete", false);
  view_.SetVisible("BitBtnDirectory", true);
  view_.SetVisible("BitBtnNewFile", false);
  view_.SetVisible("GroupBoxOpenFile", true);
  view_.SetVisible("RadioGroupType", true);
  view_.SetVisible("BitBtnUpdate", true);
  view_.SetFileItems({});
  view_.SetVisible("LabelSelect", true);
  view_.SetVisible("GroupBoxStats", false);
  // The last run's percentage stays after it, but would stand over the product buttons.
  view_.SetVisible("LabelProgresspercent", false);
  view_.SetText("LabelCoordPairs", "0");
  for (std::size_t i = 0; i < kStatisticsLabels.size(); ++i) {
    view_.SetVisible(kStatisticsControls[i], false);
    view_.SetText(kStatisticsControls[i], std::string(kStatisticsLabels[i].text));
  }
  conversion_.ResetRunTotals();
}

void MainWindowModel::BitBtnHelpClick() {
  std::error_code ignored;
  if (!std::filesystem::exists(PathOf(helpFile_), ignored)) {
    view_.ShowBox(BoxKind::Error,
                  "The help file " + NativeSeparators(helpFile_) + " was not found.");
    return;
  }
  view_.OpenHelp(helpFile_);
}

bool MainWindowModel::FormCloseQuery() {
  if (running_) {
    // The close box stays usable during a run: it stops the run, and the window closes once
    // the current file's outputs are closed.
    if (view_.AskYesNo("A conversion is in progress. Stop it and close QUARVEL?") && running_) {
      stopRequested_ = true;
      conversion_.RequestStop();
      updateStop_ = true;
    }
    return false;
  }
  FormClose();
  return true;
}

void MainWindowModel::FormClose() {
  if (!settings_.WriteDefaultPath(view_.Text("EditOutputDirectory"))) {
    view_.ShowBox(BoxKind::Warning,
                  "The output directory could not be stored in the settings file " +
                      NativeSeparators(settings_.Path()) + ".");
  }
}

}  // namespace quarvel::shell
