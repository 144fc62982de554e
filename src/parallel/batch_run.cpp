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
#include <span>
#include <thread>
#include <unordered_set>

#include "engine/merge_index.h"
#include "engine/output_paths.h"
#include "input/byte_source.h"
#include "input/conversion_error.h"
#include "input/native_path.h"
#include "mif/mif_format.h"
#include "mif/output_file.h"
#include "parallel/staging_folder.h"

namespace quarvel {

namespace {

namespace fs = std::filesystem;

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// Renames from over an existing file to, also where a rename does not replace one.
void MoveReplacing(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (!error) return;
  std::error_code ignored;
  if (!fs::exists(to, ignored)) throw fs::filesystem_error("cannot move", from, to, error);
  fs::remove(to);
  fs::rename(from, to);
}

// The name of a file's layer set in its staging folder, when the batch merges.
constexpr std::string_view kStagedName = "staged";
// Read from a staged .mif to find where its header ends: a header is a few hundred bytes.
constexpr std::size_t kHeaderBlock = std::size_t{64} << 10;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenFile(const std::string& path, const char* mode) {
  FilePtr file(OpenUtf8File(path, mode));
  if (!file) throw ConversionError("cannot open " + path + ": " + std::strerror(errno));
  return file;
}

void WriteAll(std::FILE* file, std::string_view bytes, const std::string& path) {
  if (bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    throw ConversionError("cannot write " + path + ": " + std::strerror(errno));
  }
}

struct ByteRange {
  std::uint64_t start;
  std::uint64_t end;
};
using SkipLists = std::vector<std::vector<ByteRange>>;

// Calls keep(start, end) for each run of bytes [from, size) of a file outside the ranges of
// skip, which are in order and apart.
template <typename Keep>
void ForEachKept(std::uint64_t from, std::uint64_t size, std::span<const ByteRange> skip,
                 Keep keep) {
  std::uint64_t at = from;
  for (const ByteRange& range : skip) {
    if (range.end <= at) continue;
    if (range.start >= size) break;
    if (range.start > at) keep(at, range.start);
    at = std::min(size, range.end);
  }
  if (at < size) keep(at, size);
}

// The one layer set of a merging batch: each file's staged set, already without the features
// the merge leaves out, is appended in list order (a .mif without its header after the first
// file's), under temporary names that the set's files take when it is complete.
class MergedSet {
 public:
  MergedSet(std::string base, Product product)
      : base_(std::move(base)), files_(OutputFilesOf(product)) {}

  // skip: by output file, the byte ranges of its staged file left out (in order). The kept
  // runs are copied file to file by the system where it can: a chunk staged on disk does not
  // pass through this process again.
  void Append(const std::string& stagedBase, const SkipLists& skip = {}) {
    Open();
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (Spill(i)) continue;
      CopyStaged(stagedBase + files_[i].suffix, *open_[i], SkipsHeader(i), SkipOf(skip, i));
    }
    appended_ = true;
  }

  // The same for layer files written in memory, one block per file.
  void Append(const std::vector<TextBlock>& blocks, const SkipLists& skip = {}) {
    Open();
    for (std::size_t i = 0; i < files_.size() && i < blocks.size(); ++i) {
      if (Spill(i)) continue;
      const std::string_view bytes = blocks[i].View();
      const std::size_t header = SkipsHeader(i) ? HeaderLength(bytes, "a layer file") : 0;
      OutputFile& to = *open_[i];
      ForEachKept(header, bytes.size(), SkipOf(skip, i),
                  [&](std::uint64_t start, std::uint64_t end) {
                    to.Write(bytes.substr(static_cast<std::size_t>(start),
                                          static_cast<std::size_t>(end - start)));
                  });
    }
    appended_ = true;
  }

  void Finish(const DepartedList* departed) {
    if (departed != nullptr) {
      const std::string path = Unfinished(kDepartedMembersSuffix);
      FilePtr list = OpenFile(path, "wb");
      std::string text = std::string(kDepartedMembersHeading).append(kLineEnd);
      for (const std::string& toid : departed->Toids()) text.append(toid).append(kLineEnd);
      WriteAll(list.get(), text, path);
      if (std::fclose(list.release()) != 0) {
        throw ConversionError("cannot write " + path + ": " + std::strerror(errno));
      }
    }
    for (const std::unique_ptr<OutputFile>& file : open_) file->Close();
    for (const OutputFileName& file : files_) Give(file.suffix);
    if (departed != nullptr) Give(kDepartedMembersSuffix);
  }

  void Remove() noexcept {
    open_.clear();
    std::error_code ignored;
    for (const OutputFileName& file : files_) fs::remove(PathOf(Unfinished(file.suffix)), ignored);
    fs::remove(PathOf(Unfinished(kDepartedMembersSuffix)), ignored);
  }

 private:
  void Open() {
    if (!open_.empty()) return;
    for (const OutputFileName& file : files_) {
      open_.push_back(std::make_unique<OutputFile>());
      open_.back()->Create(Unfinished(file.suffix));
    }
  }
  // The spill file holds nothing between regions.
  bool Spill(std::size_t i) const { return files_[i].role == FileRole::Spill; }
  // Each .mif has its header once, the first file's.
  bool SkipsHeader(std::size_t i) const { return appended_ && files_[i].role == FileRole::Mif; }
  static std::size_t HeaderLength(std::string_view bytes, const std::string& of) {
    const std::string headerEnd = MifHeaderEnd();
    const std::size_t end = bytes.find(headerEnd);
    if (end == std::string_view::npos) throw ConversionError("no header in " + of);
    return end + headerEnd.size();
  }

  std::string Unfinished(std::string_view suffix) const {
    return base_ + std::string(suffix) + std::string(kUnfinishedSuffix);
  }
  void Give(std::string_view suffix) {
    MoveReplacing(PathOf(Unfinished(suffix)), PathOf(base_ + std::string(suffix)));
  }

  static std::span<const ByteRange> SkipOf(const SkipLists& skip, std::size_t file) {
    return file < skip.size() ? std::span<const ByteRange>(skip[file])
                              : std::span<const ByteRange>();
  }

  void CopyStaged(const std::string& from, OutputFile& to, bool skipHeader,
                  std::span<const ByteRange> skip) {
    FilePtr source = OpenFile(from, "rb");
    std::error_code error;
    const std::uintmax_t size = fs::file_size(PathOf(from), error);
    if (error) throw ConversionError("cannot read " + from + ": " + error.message());
    const std::uint64_t keepFrom =
        skipHeader && size > 0 ? HeaderLength(ReadStart(source.get(), from), from) : 0;
    ForEachKept(keepFrom, size, skip, [&](std::uint64_t start, std::uint64_t end) {
      to.CopyRange(source.get(), start, end - start);
    });
  }

  std::string_view ReadStart(std::FILE* source, const std::string& from) {
    header_.resize(kHeaderBlock);
    const std::size_t read = std::fread(header_.data(), 1, header_.size(), source);
    if (read == 0 && std::ferror(source)) {
      throw ConversionError("cannot read " + from + ": " + std::strerror(errno));
    }
    return std::string_view(header_.data(), read);
  }

  std::string base_;
  std::span<const OutputFileName> files_;
  std::vector<std::unique_ptr<OutputFile>> open_;  // files_, once the first file is appended
  std::string header_;                             // the start of a staged .mif
  bool appended_ = false;
};

// The storage a merging batch's file is converted into, passed on from file to file: its
// layer files in memory, and a one-pass merge's ledger.
struct OutputSet {
  std::vector<TextBlock> blocks;
  FeatureLedger ledger;
};

// What a file's conversion told its front end that must reach it in list order.
struct Event {
  bool failedStage = false;  // StageChanged(Failed, text); otherwise a message
  MessageKind kind = MessageKind::Error;
  std::string text;
};

struct Slot {
  std::vector<Event> events;
  RunOutcome outcome;
  RunCounters stats;
  std::string stagingDir;  // empty: written in place
  // A merging batch's chunk-sized file: its layer files in memory, one block per file.
  std::vector<TextBlock> outputs;
  FeatureLedger ledger;  // of a merge in one pass
  bool inMemory = false;
  bool done = false;
  bool skipped = false;  // not converted: an earlier file failed
};

class Batch;

// How the files of a batch are converted: one at a time, each into the output directory as a
// serial run converts it (on every job's core); or side by side, each into a staging folder
// of its own, committed in list order.
enum class BatchMode { OneAtATime, Staged };

// The host a file's Conversion talks to.
class FileHost final : public ConversionHost {
 public:
  FileHost(Batch& batch, std::size_t index, Slot& slot)
      : batch_(batch), index_(index), slot_(slot) {}
  void Attach(Conversion& conversion) { conversion_ = &conversion; }

  void StageChanged(RunStage stage, std::string_view text) override;
  void Progress(std::int64_t lineIndex, std::int64_t lineCount, double fraction) override;
  void CoordinatesRead(std::int64_t pairs) override;
  void Message(MessageKind kind, std::string_view text) override {
    slot_.events.push_back({false, kind, std::string(text)});
  }
  std::string AskOutputDirectory(std::string_view missingDirectory) override;
  std::optional<std::string> AskShortName(std::string_view inputName) override;
  TextExtent MeasureText(std::string_view text) override;

 private:
  template <typename Call>
  void Live(Call call);

  Batch& batch_;
  std::size_t index_;
  Slot& slot_;
  Conversion* conversion_ = nullptr;
};

class Batch {
 public:
  Batch(const BatchSettings& settings, ConversionHost& host)
      : settings_(settings), host_(host), slots_(settings.files.size()) {}

  BatchOutcome Run();

 private:
  friend class FileHost;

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
  void NoteFailure(std::size_t index);
  std::string Unstaged(const Slot& slot, std::string text) const;
  bool Merging() const { return !settings_.mergeName.empty(); }
  bool OnePass() const { return Merging() && settings_.mergeInOnePass; }
  // A merge in one pass: notes the file's occurrences and appends the file before it; false
  // when the pass cannot settle the merge.
  bool NoteInOnePass(std::size_t index);
  // The TOIDs the file noted last met again: as the next file is noted, they become those of
  // the file before it.
  void ShiftRepeats();
  bool AppendJudged(std::size_t index);
  // What the merge leaves out of a file noted with the one after it, taken off its counts.
  SkipLists LeftOut(std::size_t index);
  void GiveBackOutputs(Slot& slot);
  // Stops the files still converting and waiting, for a merge that one pass cannot settle.
  void Abandon(std::size_t index);
  bool ShouldStop(std::size_t index) const {
    return index > firstFailure_.load(std::memory_order_relaxed);
  }

  const BatchSettings& settings_;
  ConversionHost& host_;
  std::string outputDirectory_;
  BatchMode mode_ = BatchMode::OneAtATime;
  std::optional<StagingFolder> staging_;  // of a Staged batch
  std::optional<MergedSet> merged_;
  // Sets of blocks for chunks converted in memory, reused from chunk to chunk; a worker takes
  // one before it takes a file, so that at most this many chunks wait in memory, and the
  // earliest file in flight always has one.
  std::vector<OutputSet> spareOutputs_;
  std::size_t outputSets_ = 0;
  std::condition_variable outputsFreed_;
  std::vector<Slot> slots_;
  // A merge in one pass: the occurrences noted so far, the departed members, and how many
  // files are in the set.
  MergeIndex onePassIndex_;
  DepartedList onePassDeparted_;
  std::size_t appendedFiles_ = 0;
  // Sorted: the TOIDs that the file noted last, and the one before it, met again (the only
  // occurrences of those files that need judging against the table).
  std::vector<std::uint64_t> repeatedInLast_;
  std::vector<std::uint64_t> repeatedInPrevious_;
  // The head file's thread takes hostMutex_ for every ten coordinate pairs, and every thread
  // reads head_ and firstFailure_ as often: on cache lines of their own, so that the threads
  // do not take the line from each other's cores.
  alignas(64) std::mutex hostMutex_;
  std::mutex slotMutex_;
  std::condition_variable slotDone_;
  std::atomic<std::size_t> next_{0};
  alignas(64) std::atomic<std::size_t> head_{0};  // the earliest file not yet committed
  std::atomic<std::size_t> firstFailure_{0};      // earliest failed file; the count when none
};

template <typename Call>
void FileHost::Live(Call call) {
  if (batch_.ShouldStop(index_) && conversion_ != nullptr) conversion_->RequestStop();
  if (batch_.head_.load(std::memory_order_relaxed) != index_) return;
  std::lock_guard lock(batch_.hostMutex_);
  call();
}

void FileHost::StageChanged(RunStage stage, std::string_view text) {
  if (stage == RunStage::Completed) return;  // the batch completes once, after its last file
  if (stage == RunStage::Failed) {
    slot_.events.push_back({true, MessageKind::Error, std::string(text)});
    return;
  }
  Live([&] { batch_.host_.StageChanged(stage, text); });
}

void FileHost::Progress(std::int64_t lineIndex, std::int64_t lineCount, double fraction) {
  Live([&] { batch_.host_.Progress(lineIndex, lineCount, fraction); });
}

void FileHost::CoordinatesRead(std::int64_t pairs) {
  Live([&] { batch_.host_.CoordinatesRead(pairs); });
}

std::string FileHost::AskOutputDirectory(std::string_view missingDirectory) {
  std::lock_guard lock(batch_.hostMutex_);
  return batch_.host_.AskOutputDirectory(missingDirectory);
}

std::optional<std::string> FileHost::AskShortName(std::string_view inputName) {
  std::lock_guard lock(batch_.hostMutex_);
  return batch_.host_.AskShortName(inputName);
}

TextExtent FileHost::MeasureText(std::string_view text) { return batch_.host_.MeasureText(text); }

BatchOutcome Batch::Run() {
  BatchOutcome result;
  if (settings_.files.empty()) {
    host_.Message(MessageKind::Error, "GML file(s) not selected!");
    return result;
  }
  firstFailure_ = slots_.size();
  ResolveOutputDirectory();
  // Runs killed part-way leave their staging folders; whatever this run's mode, it clears
  // them, so that a complete run leaves only layer files behind.
  RemoveAbandonedStagingFolders(outputDirectory_);
  mode_ = ChooseMode();
  if (Merging()) {
    if (mode_ != BatchMode::Staged && OnePass()) {
      result.mergeNeedsSurvey = true;
      return result;
    }
    if (mode_ != BatchMode::Staged) {
      host_.Message(MessageKind::Error,
                    std::string(kUnableToContinue) + settings_.files.front().path +
                        "\ncannot create a staging folder in " + outputDirectory_);
      return result;
    }
    merged_.emplace(DirectoryPrefix(outputDirectory_) + settings_.mergeName,
                    settings_.files.front().product);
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
    if (OnePass()) {
      if (!NoteInOnePass(committed)) break;
      head_.store(committed + 1, std::memory_order_relaxed);
      continue;
    }
    Commit(committed);
    Slot& slot = slots_[committed];
    head_.store(committed + 1, std::memory_order_relaxed);
    if (!slot.outcome.completed) {
      result.run = slot.outcome;
      break;
    }
    result.run.closeFailed = result.run.closeFailed || slot.outcome.closeFailed;
    AddFileCounters(result.stats, slot.stats);
  }
  bool finished = committed == slots_.size();
  if (OnePass()) {
    if (finished) ShiftRepeats();
    if (finished && AppendJudged(slots_.size() - 1)) {
      for (Slot& slot : slots_) {
        result.run.closeFailed = result.run.closeFailed || slot.outcome.closeFailed;
        AddFileCounters(result.stats, slot.stats);
        Flush(slot);
      }
    } else {
      Abandon(committed);
      finished = false;
      result.mergeNeedsSurvey = true;
    }
  }
  if (merged_ && finished) finished = FinishMerge(result);
  if (merged_ && !finished) merged_->Remove();
  for (std::thread& worker : workers) worker.join();
  staging_.reset();
  if (!finished) return result;

  result.run.completed = true;
  result.run.resultText = slots_.back().outcome.resultText;
  result.run.productNote = slots_.back().outcome.productNote;
  host_.StageChanged(RunStage::Completed, result.run.resultText);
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
  outputDirectory_ = CheckedOutputDirectory(host_, outputDirectory_);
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
    OutputSet outputs;
    if (merged_) {
      std::unique_lock lock(slotMutex_);
      // One pass holds a file's outputs until the next file is noted, and two more sets let
      // the workers run on while the appending falls behind for a file or two.
      const std::size_t limit = settings_.jobs + (OnePass() ? 4 : 1);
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
    slots_[index].outputs = std::move(outputs.blocks);
    slots_[index].ledger = std::move(outputs.ledger);
    if (ShouldStop(index)) {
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
  FileHost host(*this, index, slot);
  Conversion conversion(host);
  host.Attach(conversion);
  conversion.Settings.files = {file.path};
  conversion.Settings.outputDirectory = directory;
  conversion.Settings.product = file.product;
  conversion.Settings.departedMembers = settings_.departedMembers;
  conversion.Settings.charset = settings_.charset;
  // Files one at a time take every job for their own lines.
  conversion.Settings.scanWorkers = mode_ == BatchMode::OneAtATime ? settings_.jobs : 1;
  conversion.Settings.lineProgress = settings_.lineProgress;
  if (Merging()) {
    // Staged under one name, without departed members: the set lists them once, at its end.
    slot.inMemory = FitsInMemory(file.path, settings_.mergeInMemoryBytes);
    if (slot.inMemory) conversion.Settings.memoryOutputs = &slot.outputs;
    conversion.Settings.mergeName = kStagedName;
    conversion.Settings.merge = settings_.merge;
    if (OnePass()) conversion.Settings.ledger = &slot.ledger;
    conversion.Settings.mergeFileOffset = static_cast<std::uint32_t>(index);
    conversion.Settings.departedMembers = false;
  }
  slot.outcome = conversion.ConvertFiles();
  slot.stats = conversion.Stats();
  if (slot.inMemory) conversion.TakeOutputs(slot.outputs);
  if (!slot.outcome.completed) NoteFailure(index);
}

// The files after a failed one are not needed: they stop at their next line.
void Batch::NoteFailure(std::size_t index) {
  std::size_t earliest = firstFailure_.load();
  while (index < earliest && !firstFailure_.compare_exchange_weak(earliest, index)) {
  }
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
  if (merged_) {
    try {
      if (slot.outcome.completed && slot.inMemory) {
        merged_->Append(slot.outputs);
      } else if (slot.outcome.completed) {
        merged_->Append(DirectoryPrefix(slot.stagingDir) + std::string(kStagedName));
      }
    } catch (const std::exception& error) {
      if (slot.outcome.completed) FailSlot(index, error.what());
    }
    GiveBackOutputs(slot);
  } else if (!slot.stagingDir.empty()) {
    try {
      for (const fs::directory_entry& entry : fs::directory_iterator(PathOf(slot.stagingDir))) {
        MoveReplacing(entry.path(),
                      PathOf(DirectoryPrefix(outputDirectory_) + Utf8Of(entry.path().filename())));
      }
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
    OutputSet set{std::move(slot.outputs), std::move(slot.ledger)};
    set.ledger.Clear();
    spareOutputs_.push_back(std::move(set));
  }
  outputsFreed_.notify_one();
}

bool Batch::NoteInOnePass(std::size_t index) {
  Slot& slot = slots_[index];
  if (!slot.outcome.completed) return false;
  const auto file = static_cast<std::uint32_t>(index);
  ShiftRepeats();
  std::vector<LedgerFeature>& features = slot.ledger.features;
  // Far enough ahead that a slot is loaded by the time its feature is noted.
  constexpr std::size_t kPrefetchAhead = 16;
  for (std::size_t i = 0; i < features.size(); ++i) {
    if (i + kPrefetchAhead < features.size() && features[i + kPrefetchAhead].key != 0) {
      onePassIndex_.Prefetch(features[i + kPrefetchAhead].key);
    }
    LedgerFeature& feature = features[i];
    const std::uint32_t outranked =
        feature.key != 0
            ? onePassIndex_.NoteKey(feature.key, feature.version, file, feature.firstMet)
            : onePassIndex_.Note(slot.ledger.otherToids[feature.other], feature.version, file);
    if (feature.key != 0 && !feature.firstMet) repeatedInLast_.push_back(feature.key);
    // An occurrence in the set already cannot be taken out of it.
    if (outranked != MergeIndex::kNoFile && outranked < appendedFiles_) return false;
  }
  std::sort(repeatedInLast_.begin(), repeatedInLast_.end());
  if (settings_.departedMembers) {
    for (const std::string& toid : slot.ledger.departed) onePassDeparted_.Note(toid);
  }
  return index == 0 || AppendJudged(index - 1);
}

void Batch::ShiftRepeats() {
  std::swap(repeatedInPrevious_, repeatedInLast_);
  repeatedInLast_.clear();
}

SkipLists Batch::LeftOut(std::size_t index) {
  Slot& slot = slots_[index];
  const FeatureLedger& ledger = slot.ledger;
  const auto file = static_cast<std::uint32_t>(index);
  SkipLists skip(OutputFilesOf(settings_.files.front().product).size());
  std::unordered_set<std::uint64_t> keptKeys;
  std::unordered_set<std::string> keptOthers;
  // Judged when the file after is noted: an occurrence met first that neither its own file
  // nor the next met again is the one its TOID keeps, which spares most of them a look into
  // the table.
  auto metAgain = [this](std::uint64_t key) {
    return std::binary_search(repeatedInPrevious_.begin(), repeatedInPrevious_.end(), key) ||
           std::binary_search(repeatedInLast_.begin(), repeatedInLast_.end(), key);
  };
  for (std::size_t i = 0; i < ledger.features.size(); ++i) {
    const LedgerFeature& feature = ledger.features[i];
    const std::string* other = feature.key != 0 ? nullptr : &ledger.otherToids[feature.other];
    if (other == nullptr && feature.firstMet && !metAgain(feature.key)) continue;
    const MergeIndex::Verdict verdict =
        other == nullptr ? onePassIndex_.JudgeKey(feature.key, feature.version, file)
                         : onePassIndex_.Judge(*other, feature.version, file);
    if (verdict == MergeIndex::Verdict::Keep) continue;
    if (verdict == MergeIndex::Verdict::KeepIfFirst &&
        (other == nullptr ? keptKeys.insert(feature.key).second
                          : keptOthers.insert(*other).second)) {
      continue;
    }
    TakeBackCounts(slot.stats, feature.counts);
    ++slot.stats.duplicatesDropped;
    const std::size_t end =
        i + 1 < ledger.features.size() ? ledger.features[i + 1].firstPiece : ledger.pieces.size();
    for (std::size_t p = feature.firstPiece; p < end; ++p) {
      const LedgerPiece& piece = ledger.pieces[p];
      skip[piece.file].push_back({piece.start, piece.end});
    }
  }
  return skip;
}

bool Batch::AppendJudged(std::size_t index) {
  Slot& slot = slots_[index];
  const SkipLists skip = LeftOut(index);
  try {
    if (slot.inMemory) {
      merged_->Append(slot.outputs, skip);
    } else {
      merged_->Append(DirectoryPrefix(slot.stagingDir) + std::string(kStagedName), skip);
    }
  } catch (const std::exception&) {
    return false;
  }
  appendedFiles_ = index + 1;
  // The conversion left this to the merge: it wrote characters of features dropped since.
  if (slot.stats.charactersReplaced > 0) {
    slot.events.push_back(
        {false, MessageKind::Warning,
         ReplacedCharactersMessage(slot.stats.charactersReplaced, settings_.files[index].path)});
  }
  GiveBackOutputs(slot);
  return true;
}

void Batch::Abandon(std::size_t index) {
  NoteFailure(index);
  {
    std::lock_guard lock(slotMutex_);
    next_ = slots_.size();
  }
  outputsFreed_.notify_all();
  merged_->Remove();
}

void Batch::Flush(Slot& slot) {
  std::lock_guard lock(hostMutex_);
  for (Event& event : slot.events) {
    const std::string text = Unstaged(slot, std::move(event.text));
    if (event.failedStage) {
      host_.StageChanged(RunStage::Failed, text);
    } else {
      host_.Message(event.kind, text);
    }
  }
  slot.events.clear();
}

bool Batch::FinishMerge(BatchOutcome& result) {
  const DepartedList* departed = OnePass() ? &onePassDeparted_ : settings_.departedList;
  const bool listDeparted = settings_.departedMembers && departed != nullptr;
  try {
    merged_->Finish(listDeparted ? departed : nullptr);
  } catch (const std::exception& error) {
    merged_->Remove();
    const std::size_t last = slots_.size() - 1;
    FailSlot(last, error.what());
    Flush(slots_[last]);
    result.run = slots_[last].outcome;
    result.run.completed = false;
    return false;
  }
  if (listDeparted) {
    result.stats.departedMembers = static_cast<std::int64_t>(departed->Toids().size());
  }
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
  NoteFailure(index);
}

// Texts name the output files where the user will find them, not where they were staged.
std::string Batch::Unstaged(const Slot& slot, std::string text) const {
  if (!slot.stagingDir.empty()) {
    ReplaceAll(text, DirectoryPrefix(slot.stagingDir), DirectoryPrefix(outputDirectory_));
  }
  return text;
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
