// Parallel batches. Each file is converted by a Conversion of its own into a staging folder
// of its own inside the output directory; the files are then committed in list order: their
// outputs moved into the output directory (a later file of the same output name replaces an
// earlier one, as in a serial run) and their messages passed on. When a file fails, the
// files after it are stopped and their staged outputs thrown away, so the output directory
// ends as a serial run leaves it: earlier files complete, the failed file as far as it was
// written, later files untouched.
#include "parallel/batch_run.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/output_paths.h"
#include "input/byte_source.h"
#include "input/conversion_error.h"
#include "input/native_path.h"
#include "mif/mif_format.h"
#include "parallel/ordered_host.h"
#include "parallel/part_scanner.h"
#include "parallel/staging_folder.h"

namespace quarvel {

namespace {

namespace fs = std::filesystem;

// The name of a file's layer set in its staging folder, when the batch merges.
constexpr std::string_view kStagedName = "staged";

struct Slot {
  std::vector<HostEvent> events;
  RunOutcome outcome;
  RunCounters stats;
  std::string stagingDir;  // empty: written in place
  // A merging batch's chunk-sized file: its layer files in memory, one block per file.
  std::vector<TextBlock> outputs;
  std::vector<std::string> mergeWarnings;  // told after events
  ConvertedFile converted;                 // as the merge takes it
  bool inMemory = false;
  bool done = false;
  bool skipped = false;  // not converted: an earlier file failed
};

// How the files of a batch are converted: one at a time, each into the output directory as a
// serial run converts it (on every job's core); or side by side, each into a staging folder
// of its own, committed in list order.
enum class BatchMode { OneAtATime, Staged };

class Batch {
 public:
  Batch(const BatchSettings& settings, ConversionHost& host)
      : settings_(settings), front_(host), merge_(settings.merge), slots_(settings.files.size()) {}

  BatchOutcome Run();

 private:
  void ResolveOutputDirectory();
  // Staged when a staging folder could be made and the batch gains by it; staging_ is then
  // that folder.
  BatchMode ChooseMode();
  void Work();
  void ConvertOne(std::size_t index);
  void MarkDone(std::size_t index);
  void WaitFor(std::size_t index);
  void Commit(std::size_t index);
  // The merged set once every file is appended: its departed members listed, its files given
  // their own names; a fault ends the run as the last file's.
  bool FinishMerge(BatchOutcome& result);
  void Flush(Slot& slot);
  void FailSlot(std::size_t index, const std::string& cause);
  std::string Unstaged(const Slot& slot, std::string text) const;
  bool Merging() const { return merge_ != nullptr; }
  bool Provisional() const { return Merging() && merge_->Provisional(); }
  // Hands a converted file to the merge; false when the merge gives up.
  bool TakeMerged(std::size_t index);
  // Gives the outputs of the files the merge has appended back for the next files.
  void ReleaseAppended();
  void GiveBackOutputs(Slot& slot);
  // Stops the files still converting and waiting, for a merge that gives up.
  void Abandon(std::size_t index);

  const BatchSettings& settings_;
  BatchFront front_;
  std::string outputDirectory_;
  BatchMode mode_ = BatchMode::OneAtATime;
  std::optional<StagingFolder> staging_;  // of a Staged batch
  BatchMerge* merge_ = nullptr;
  std::size_t released_ = 0;  // files whose outputs went back
  // Sets of blocks for chunks converted in memory, reused from chunk to chunk; a worker takes
  // one before it takes a file, so that at most this many chunks wait in memory, and the
  // earliest file in flight always has one.
  std::vector<std::vector<TextBlock>> spareOutputs_;
  std::size_t outputSets_ = 0;
  std::condition_variable outputsFreed_;
  std::vector<Slot> slots_;
  std::mutex slotMutex_;
  std::condition_variable slotDone_;
  std::atomic<std::size_t> next_{0};
};

BatchOutcome Batch::Run() {
  BatchOutcome result;
  if (settings_.files.empty()) {
    front_.host.Message(MessageKind::Error, "GML file(s) not selected!");
    return result;
  }
  front_.firstFailure = slots_.size();
  ResolveOutputDirectory();
  // Runs killed part-way leave their staging folders; whatever this run's mode, it clears
  // them, so that a complete run leaves only layer files behind.
  RemoveAbandonedStagingFolders(outputDirectory_);
  mode_ = ChooseMode();
  if (Merging()) {
    if (mode_ != BatchMode::Staged && Provisional()) {
      result.mergeGaveUp = true;
      return result;
    }
    if (mode_ != BatchMode::Staged) {
      front_.host.Message(MessageKind::Error,
                          std::string(kUnableToContinue) + settings_.files.front().path +
                              "\ncannot create a staging folder in " + outputDirectory_);
      return result;
    }
    merge_->Begin(outputDirectory_);
  }

  std::vector<std::thread> workers;
  if (mode_ == BatchMode::Staged) {
    const std::size_t count = std::min<std::size_t>(settings_.jobs, slots_.size());
    for (std::size_t i = 0; i < count; ++i) workers.emplace_back([this] { Work(); });
  }
  std::size_t committed = 0;
  for (; committed < slots_.size(); ++committed) {
    if (mode_ == BatchMode::OneAtATime) {
      ConvertOne(committed);
    } else {
      WaitFor(committed);
    }
    if (Provisional()) {
      if (!TakeMerged(committed)) break;
      front_.head.store(committed + 1, std::memory_order_relaxed);
      continue;
    }
    Commit(committed);
    Slot& slot = slots_[committed];
    front_.head.store(committed + 1, std::memory_order_relaxed);
    if (!slot.outcome.completed) {
      result.run = slot.outcome;
      break;
    }
    result.run.closeFailed = result.run.closeFailed || slot.outcome.closeFailed;
    AddFileCounters(result.stats, slot.stats);
  }
  bool finished = committed == slots_.size();
  if (Provisional()) {
    if (finished && merge_->Complete()) {
      for (Slot& slot : slots_) {
        result.run.closeFailed = result.run.closeFailed || slot.outcome.closeFailed;
        AddFileCounters(result.stats, slot.stats);
        Flush(slot);
      }
    } else {
      Abandon(committed);
      finished = false;
      result.mergeGaveUp = true;
    }
  }
  if (Merging() && finished) finished = FinishMerge(result);
  if (Merging() && !finished) merge_->Remove();
  for (std::thread& worker : workers) worker.join();
  staging_.reset();
  if (!finished) return result;

  result.run.completed = true;
  result.run.resultText = slots_.back().outcome.resultText;
  result.run.productNote = slots_.back().outcome.productNote;
  front_.host.StageChanged(RunStage::Completed, result.run.resultText);
  return result;
}

// As the run does for its first file: an empty directory means the first file's folder; a
// missing one is reported and the host may name another.
void Batch::ResolveOutputDirectory() {
  outputDirectory_ = settings_.outputDirectory;
  if (outputDirectory_.empty()) {
    outputDirectory_ = FolderOf(settings_.files.front().path);
    return;
  }
  outputDirectory_ = CheckedOutputDirectory(front_.host, outputDirectory_);
}

// Staging needs a folder in the output directory (the same file system, so that committing
// is a rename). Without one, or with one job, the files run one at a time in place, and
// every fault shows exactly as in a serial run.
BatchMode Batch::ChooseMode() {
  // A merge always stages, so that any number of jobs writes the same set.
  if (!Merging() && (settings_.jobs < 2 || slots_.size() < 2)) return BatchMode::OneAtATime;
  std::optional<StagingFolder> folder = StagingFolder::Create(outputDirectory_);
  if (!folder) return BatchMode::OneAtATime;
  staging_.emplace(std::move(*folder));
  return BatchMode::Staged;
}

void Batch::Work() {
  for (;;) {
    std::vector<TextBlock> outputs;
    if (Merging()) {
      std::unique_lock lock(slotMutex_);
      // One pass holds a file's outputs until the next file is noted, and two more sets let
      // the workers run on while the appending falls behind for a file or two.
      const std::size_t limit = settings_.jobs + merge_->FilesAhead();
      outputsFreed_.wait(lock, [&] {
        return !spareOutputs_.empty() || outputSets_ < limit || next_ >= slots_.size();
      });
      if (!spareOutputs_.empty()) {
        outputs = std::move(spareOutputs_.back());
        spareOutputs_.pop_back();
      } else {
        ++outputSets_;
      }
    }
    const std::size_t index = next_.fetch_add(1);
    if (index >= slots_.size()) return;
    slots_[index].outputs = std::move(outputs);
    if (front_.ShouldStop(index)) {
      slots_[index].skipped = true;
    } else {
      ConvertOne(index);
    }
    MarkDone(index);
  }
}

void Batch::ConvertOne(std::size_t index) {
  Slot& slot = slots_[index];
  const BatchFile& file = settings_.files[index];
  std::string directory = outputDirectory_;
  if (mode_ == BatchMode::Staged) {
    slot.stagingDir = DirectoryPrefix(staging_->Path()) + std::to_string(index);
    std::error_code error;
    fs::create_directory(PathOf(slot.stagingDir), error);
    if (error) {
      FailSlot(index, "cannot create " + slot.stagingDir + ": " + error.message());
      return;
    }
    directory = slot.stagingDir;
  }
  OrderedHost host(front_, index, slot.events);
  // Files one at a time take every job for their own lines.
  const std::unique_ptr<PartScanner> parts =
      PartScannerFor(mode_ == BatchMode::OneAtATime ? settings_.jobs : 1);
  Conversion conversion(host);
  host.Attach(conversion);
  conversion.Settings.files = {file.path};
  conversion.Settings.outputDirectory = directory;
  conversion.Settings.product = file.product;
  conversion.Settings.departedMembers = settings_.departedMembers;
  conversion.Settings.charset = settings_.charset;
  conversion.Settings.scanStrategy = parts.get();
  conversion.Settings.lineProgress = settings_.lineProgress;
  if (Merging()) {
    // Staged under one name, without departed members: the set lists them once, at its end.
    slot.inMemory = FitsInMemory(file.path, settings_.mergeInMemoryBytes);
    if (slot.inMemory) conversion.Settings.memoryOutputs = &slot.outputs;
    conversion.Settings.mergeName = kStagedName;
    conversion.Settings.merge = merge_->KeeperFor(index);
    conversion.Settings.mergeFileOffset = static_cast<std::uint32_t>(index);
    conversion.Settings.departedMembers = false;
  }
  slot.outcome = conversion.ConvertFiles();
  slot.stats = conversion.Stats();
  if (slot.inMemory) conversion.TakeOutputs(slot.outputs);
  if (!slot.outcome.completed) front_.NoteFailure(index);
}

void Batch::MarkDone(std::size_t index) {
  {
    std::lock_guard lock(slotMutex_);
    slots_[index].done = true;
  }
  slotDone_.notify_all();
}

void Batch::WaitFor(std::size_t index) {
  std::unique_lock lock(slotMutex_);
  slotDone_.wait(lock, [&] { return slots_[index].done; });
}

// Moves a file's staged outputs into the output directory (a failed file's too: they stay
// as far as they were written, as in a serial run) and passes on its messages.
void Batch::Commit(std::size_t index) {
  Slot& slot = slots_[index];
  if (Merging()) {
    try {
      if (slot.outcome.completed) TakeMerged(index);
    } catch (const std::exception& error) {
      FailSlot(index, error.what());
    }
    // A file the merge did not append (failed, or its append failed) gives its outputs back
    // here.
    if (released_ == index) {
      GiveBackOutputs(slot);
      ++released_;
    }
  } else if (!slot.stagingDir.empty()) {
    try {
      MoveStagedOutputs(slot.stagingDir, outputDirectory_);
    } catch (const fs::filesystem_error& error) {
      // Outputs that cannot be put in place must not pass for a converted file.
      if (slot.outcome.completed) FailSlot(index, error.what());
    }
  }
  slot.outcome.failureCause = Unstaged(slot, slot.outcome.failureCause);
  Flush(slot);
}

void Batch::GiveBackOutputs(Slot& slot) {
  {
    std::lock_guard lock(slotMutex_);
    spareOutputs_.push_back(std::move(slot.outputs));
  }
  outputsFreed_.notify_one();
}

bool Batch::TakeMerged(std::size_t index) {
  Slot& slot = slots_[index];
  if (!slot.outcome.completed) return false;
  ConvertedFile& file = slot.converted;
  file.path = settings_.files[index].path;
  file.stagedBase =
      slot.inMemory ? std::string() : DirectoryPrefix(slot.stagingDir) + std::string(kStagedName);
  file.blocks = slot.inMemory ? &slot.outputs : nullptr;
  file.stats = &slot.stats;
  file.warnings = &slot.mergeWarnings;
  const bool taken = merge_->Take(index, file);
  ReleaseAppended();
  return taken;
}

void Batch::ReleaseAppended() {
  for (const std::size_t appended = merge_->Appended(); released_ < appended; ++released_) {
    GiveBackOutputs(slots_[released_]);
  }
}

void Batch::Abandon(std::size_t index) {
  front_.NoteFailure(index);
  {
    std::lock_guard lock(slotMutex_);
    next_ = slots_.size();
  }
  outputsFreed_.notify_all();
  merge_->Remove();
}

void Batch::Flush(Slot& slot) {
  std::lock_guard lock(front_.hostMutex);
  for (HostEvent& event : slot.events) {
    const std::string text = Unstaged(slot, std::move(event.text));
    if (event.failedStage) {
      front_.host.StageChanged(RunStage::Failed, text);
    } else {
      front_.host.Message(event.kind, text);
    }
  }
  slot.events.clear();
  for (const std::string& warning : slot.mergeWarnings)
    front_.host.Message(MessageKind::Warning, warning);
  slot.mergeWarnings.clear();
}

bool Batch::FinishMerge(BatchOutcome& result) {
  std::int64_t departed = -1;
  try {
    departed = merge_->Finish();
  } catch (const std::exception& error) {
    merge_->Remove();
    const std::size_t last = slots_.size() - 1;
    FailSlot(last, error.what());
    Flush(slots_[last]);
    result.run = slots_[last].outcome;
    result.run.completed = false;
    return false;
  }
  if (departed >= 0) result.stats.departedMembers = departed;
  return true;
}

// A fault of the batch's own (staging) ends the run as the file's conversion would.
void Batch::FailSlot(std::size_t index, const std::string& cause) {
  Slot& slot = slots_[index];
  const std::string& path = settings_.files[index].path;
  slot.outcome.completed = false;
  slot.outcome.failedFile = path;
  slot.outcome.failureCause = cause;
  slot.events.push_back(
      {false, MessageKind::Error, std::string(kUnableToContinue) + path + "\n" + cause});
  slot.events.push_back({true, MessageKind::Error, cause});
  front_.NoteFailure(index);
}

// Texts name the output files where the user will find them, not where they were staged.
std::string Batch::Unstaged(const Slot& slot, std::string text) const {
  return quarvel::Unstaged(std::move(text), slot.stagingDir, outputDirectory_);
}

}  // namespace

bool FitsInMemory(const std::string& path, std::uintmax_t limit) {
  std::error_code error;
  const std::uintmax_t bytes = fs::file_size(PathOf(path), error);
  if (error) return false;
  return (IsGzipName(path) ? 10 * bytes : bytes) <= limit;
}

BatchOutcome RunBatch(const BatchSettings& settings, ConversionHost& host) {
  return Batch(settings, host).Run();
}

}  // namespace quarvel
