#include "update/update_run.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/output_paths.h"
#include "input/conversion_error.h"
#include "input/native_path.h"
#include "merge/feature_survey.h"
#include "merge/merge_run.h"
#include "mif/output_file.h"
#include "parallel/staging_folder.h"
#include "update/held_set.h"
#include "update/layer_pool.h"
#include "update/layer_reader.h"
#include "update/layer_text.h"
#include "update/set_commit.h"
#include "update/update_index.h"
#include "update/update_report.h"

namespace quarvel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUnableToUpdate = "Unable to update the layer set ";
// The streaming reports its progress after this many bytes, so that reports stay cheap.
constexpr std::uint64_t kProgressStep = std::uint64_t{64} << 10;

// The converted changes are this program's own output: a row without its key is a fault.
void ReadChangeKey(std::string_view row, RowKey& key) {
  if (!ReadRowKey(row, key)) throw ConversionError("the changes hold a row without TOID");
}

OutputCharset CharsetOfHeader(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  if (!in) throw ConversionError("cannot open " + path);
  std::string line;
  ReadLine(in, line);
  ReadLine(in, line);
  for (const OutputCharset charset : {OutputCharset::Windows1252, OutputCharset::Utf8}) {
    if (line == "Charset \"" + std::string(MifCharsetName(charset)) + "\"") return charset;
  }
  throw ConversionError(path +
                        " was not written by this program: its header names no "
                        "character set it writes");
}

// Passes a run's reports on to the update's host, and the update's stop on to the run after
// each report: the run clears its own stop when it starts, and the stop is mostly asked for
// while the host handles a report.
class StopRelay final : public ConversionHost {
 public:
  StopRelay(ConversionHost& host, const std::atomic<bool>* stop) : host_(host), stop_(stop) {}
  void Watch(Conversion& conversion) { conversion_ = &conversion; }

  void StageChanged(RunStage stage, std::string_view text) override {
    host_.StageChanged(stage, text);
    Relay();
  }
  void Progress(std::int64_t lineIndex, std::int64_t lineCount, double fraction) override {
    host_.Progress(lineIndex, lineCount, fraction);
    Relay();
  }
  void CoordinatesRead(std::int64_t pairs) override {
    host_.CoordinatesRead(pairs);
    Relay();
  }
  void Message(MessageKind kind, std::string_view text) override { host_.Message(kind, text); }
  std::string AskOutputDirectory(std::string_view missing) override {
    return host_.AskOutputDirectory(missing);
  }
  std::optional<std::string> AskShortName(std::string_view inputName) override {
    return host_.AskShortName(inputName);
  }
  TextExtent MeasureText(std::string_view text) override { return host_.MeasureText(text); }

 private:
  void Relay() {
    if (conversion_ != nullptr && stop_ != nullptr && stop_->load(std::memory_order_relaxed)) {
      conversion_->RequestStop();
    }
  }

  ConversionHost& host_;
  const std::atomic<bool>* stop_;
  Conversion* conversion_ = nullptr;
};

// Unchanged bytes of a held file that follow one another there, written as one stretch (see
// OutputFile::CopyRange). Only a mapped file's views stay valid long enough to be gathered.
class HeldStretch {
 public:
  HeldStretch(const BlockReader& from, OutputFile& to) : from_(from), to_(to) {}
  void Add(std::string_view bytes, std::uint64_t offset) {
    if (!bytes_.empty() && bytes_.data() + bytes_.size() == bytes.data()) {
      bytes_ = {bytes_.data(), bytes_.size() + bytes.size()};
      return;
    }
    Flush();
    if (!from_.Mapped()) {
      to_.Write(bytes);
      return;
    }
    bytes_ = bytes;
    offset_ = offset;
  }
  void Flush() {
    if (!bytes_.empty()) to_.CopyRange(from_.File(), offset_, bytes_);
    bytes_ = {};
  }

 private:
  const BlockReader& from_;
  OutputFile& to_;
  std::string_view bytes_;
  std::uint64_t offset_ = 0;
};

class Updater {
 public:
  Updater(const UpdateSettings& settings, std::string directory, ConversionHost& host)
      : settings_(settings),
        directory_(std::move(directory)),
        host_(host),
        layers_(LayersOf(settings.product)),
        set_(directory_, settings.name) {}

  UpdateOutcome Run();

 private:
  std::string Held(const std::string& suffix) const { return set_.Held(suffix); }
  std::string Part(const std::string& suffix) const { return set_.Part(suffix); }
  std::string Changes(const std::string& suffix) const { return set_.Changes(suffix); }

  void FinishInterruptedCommit();
  bool ConvertChanges(OutputCharset charset, UpdateOutcome& outcome);
  void FindRevokedDepartures();
  void IndexChanges();
  // Runs work(lane, layer) for every layer on the lanes, the largest layers first.
  void ForEachLayer(const std::function<void(Lane&, std::size_t)>& work);
  void StreamLayer(Lane& lane, std::size_t layer);
  void AppendAdditions(Lane& lane, std::size_t layer);
  void CloseLayer(std::size_t layer);
  void WriteFeature(std::size_t layer, std::string_view object, std::string_view row);
  bool Stopped() const {
    return settings_.stop != nullptr && settings_.stop->load(std::memory_order_relaxed);
  }
  // Counts bytes of the set and the changes streamed; the calling thread, the only one that
  // talks to the host, reports the share of all. Throws once a stop is asked for.
  void Advance(Lane& lane, std::size_t bytes);
  void StartStreaming();
  void Count(std::size_t layer) { ++counters_.layers[layer].objects; }
  void RemoveParts() noexcept;
  void RemoveChanges() noexcept;

  const UpdateSettings& settings_;
  std::string directory_;
  ConversionHost& host_;
  std::vector<LayerFiles> layers_;
  SetPaths set_;
  UpdateIndex index_;
  std::vector<std::string> headers_;  // the changes' headers: the holding's must be the same
  std::vector<ChangeFiles> changes_;
  std::vector<std::uintmax_t> heldMifBytes_;  // the order the layers are streamed in
  std::vector<Lane> lanes_;
  std::vector<std::unique_ptr<OutputFile>> partMifs_;
  std::vector<std::unique_ptr<OutputFile>> partMids_;
  UpdateCounters counters_;
  RowKey key_;
  // TOIDs that depart in one file and come back in a later one: applied one after the other,
  // the files leave them in the set.
  std::unordered_set<std::string> revoked_;
  std::atomic<std::uint64_t> streamed_{0};
  std::uint64_t streamTotal_ = 0;  // of the holding and the changes
};

void Updater::FinishInterruptedCommit() {
  if (quarvel::FinishInterruptedCommit(set_, directory_)) {
    host_.Message(MessageKind::Warning, "An update of the layer set " + settings_.name +
                                            " that was interrupted has been completed first.");
  }
}

bool Updater::ConvertChanges(OutputCharset charset, UpdateOutcome& outcome) {
  MergeSettings merge;
  merge.files = settings_.files;
  merge.outputDirectory = directory_;
  merge.name = settings_.name + std::string(kChangesSuffix);
  merge.product = settings_.product;
  merge.departedMembers = true;
  merge.charset = charset;
  merge.jobs = settings_.jobs;
  merge.lineProgress = settings_.lineProgress;
  if (settings_.jobs > 1) {
    const BatchOutcome converted = RunMerge(merge, host_);
    outcome.run = converted.run;
    return converted.run.completed;
  }
  // One job: everything on the calling thread, which is the only one that talks to the host
  // (the window's).
  StopRelay relay(host_, settings_.stop);
  Conversion conversion(relay);
  relay.Watch(conversion);
  RunSettings& run = conversion.Settings;
  run.files = merge.files;
  run.outputDirectory = merge.outputDirectory;
  run.product = merge.product;
  run.departedMembers = true;
  run.charset = merge.charset;
  run.lineProgress = merge.lineProgress;
  MergePlan plan;
  PrepareMerge(run, merge.name, 1, plan);
  outcome.run = conversion.ConvertFiles();
  return outcome.run.completed;
}

void Updater::FindRevokedDepartures() {
  if (settings_.files.size() < 2) return;
  std::unordered_set<std::string> departed;  // in the files before the current one
  for (const std::string& file : settings_.files) {
    const FileSurvey survey = SurveyFile(file, settings_.product);
    for (const FeatureOccurrence& feature : survey.features) {
      if (departed.contains(feature.toid)) revoked_.insert(feature.toid);
    }
    // A departure in the same file as a feature of its TOID stands.
    for (const std::string& toid : survey.departed) {
      departed.insert(toid);
      revoked_.erase(toid);
    }
  }
}

void Updater::IndexChanges() {
  for (std::size_t layer = 0; layer < layers_.size(); ++layer) {
    MifObjects objects;
    MidRows rows;
    changes_.push_back({Changes(layers_[layer].mif), Changes(layers_[layer].mid)});
    ChangeFiles& files = changes_.back();
    objects.Open(files.mif);
    rows.Open(files.mid);
    streamTotal_ += objects.Reader().FileSize() + rows.Reader().FileSize();
    headers_.push_back(objects.Header());
    std::string_view object;
    std::string_view row;
    std::uint64_t objectOffset = 0;
    std::uint64_t rowOffset = 0;
    while (objects.Next(object, objectOffset) && rows.Next(row, rowOffset)) {
      ReadChangeKey(row, key_);
      index_.AddChange(key_.toid, static_cast<unsigned>(layer), objectOffset, rowOffset);
      ++files.changes;
    }
  }
  std::ifstream departed(PathOf(Changes(std::string(kDepartedMembersSuffix))), std::ios::binary);
  std::string line;
  std::getline(departed, line);  // the heading
  while (ReadLine(departed, line)) {
    if (!line.empty() && !revoked_.contains(line)) index_.AddDeparture(line);
  }
  index_.Seal();
}

void Updater::WriteFeature(std::size_t layer, std::string_view object, std::string_view row) {
  partMifs_[layer]->Write(object);
  partMids_[layer]->Write(row);
  Count(layer);
}

void Updater::Advance(Lane& lane, std::size_t bytes) {
  if (Stopped()) throw ConversionError("the update was stopped");
  lane.unreported += bytes;
  if (lane.unreported < kProgressStep) return;
  const std::uint64_t done = streamed_ += lane.unreported;
  lane.unreported = 0;
  if (&lane == &lanes_.front() && streamTotal_ > 0) {
    host_.Progress(0, 0,
                   std::min(1.0, static_cast<double>(done) / static_cast<double>(streamTotal_)));
  }
}

void Updater::StartStreaming() {
  // The changes' files were measured as they were indexed.
  for (const LayerFiles& layer : layers_) {
    heldMifBytes_.push_back(RegularFileSizeAt(Held(layer.mif)).value_or(0));
    streamTotal_ += heldMifBytes_.back() + RegularFileSizeAt(Held(layer.mid)).value_or(0);
  }
  host_.StageChanged(RunStage::Translating, "Updating the layer set " + settings_.name);
  host_.StageChanged(RunStage::ScanStarted, {});
}

void Updater::ForEachLayer(const std::function<void(Lane&, std::size_t)>& work) {
  quarvel::ForEachLayer(lanes_, heldMifBytes_, work);
}

void Updater::StreamLayer(Lane& lane, std::size_t layer) {
  const std::string mifPath = Held(layers_[layer].mif);
  MifObjects objects;
  MidRows rows;
  objects.Open(mifPath, true);
  rows.Open(Held(layers_[layer].mid), true);
  if (objects.Header() != headers_[layer]) {
    throw ConversionError(mifPath +
                          " was not written by this program for this product: its "
                          "header differs from the one it writes");
  }
  partMifs_[layer]->Write(objects.Header());
  HeldStretch keptObjects(objects.Reader(), *partMifs_[layer]);
  HeldStretch keptRows(rows.Reader(), *partMids_[layer]);
  auto keep = [&](std::string_view object, std::uint64_t objectOffset, std::string_view row,
                  std::uint64_t rowOffset) {
    keptObjects.Add(object, objectOffset);
    keptRows.Add(row, rowOffset);
    Count(layer);
  };
  RowKey& key = lane.key;
  std::string_view object;
  std::string_view row;
  std::uint64_t objectOffset = 0;
  std::uint64_t rowOffset = 0;
  for (std::int64_t number = 1;; ++number) {
    const bool hasObject = objects.Next(object, objectOffset);
    const bool hasRow = rows.Next(row, rowOffset);
    if (hasObject != hasRow) {
      throw ConversionError(mifPath +
                            " and its .mid do not pair: " + (hasObject ? "object " : "row ") +
                            std::to_string(number) + " has no " + (hasObject ? "row" : "object"));
    }
    if (!hasObject) break;
    Advance(lane, object.size() + row.size());
    if (!ReadRowKey(row, key)) {
      throw ConversionError(Held(layers_[layer].mid) + ": row " + std::to_string(number) +
                            " does not begin with a TOID and a version");
    }
    const UpdateIndex::Held held = index_.Look(key.toid);
    if (held.departs) {
      ++lane.counts.removed;
      continue;
    }
    UpdateIndex::Change* change = held.change;
    if (change == nullptr) {
      keep(object, objectOffset, row, rowOffset);
      continue;
    }
    const std::int32_t heldVersion = key.version;
    const std::string_view newRow = lane.changeRows[change->Layer()]->RowAt(change->RowOffset());
    ReadChangeKey(newRow, key);
    if (key.version <= heldVersion) {
      ++lane.counts.stale;
      change->Set(UpdateIndex::Settled);
      keep(object, objectOffset, row, rowOffset);
      continue;
    }
    ++lane.counts.replaced;
    if (change->Layer() != layer) {
      // It leaves this layer for the end of its own.
      change->Set(UpdateIndex::Replaces);
      continue;
    }
    change->Set(UpdateIndex::Settled);
    keptObjects.Flush();
    keptRows.Flush();
    WriteFeature(layer, lane.changeObjects[layer]->ObjectAt(change->ObjectOffset()), newRow);
  }
  keptObjects.Flush();
  keptRows.Flush();
}

void Updater::AppendAdditions(Lane& lane, std::size_t layer) {
  if (changes_[layer].changes == 0) {
    CloseLayer(layer);
    return;
  }
  MifObjects objects;
  MidRows rows;
  objects.Open(Changes(layers_[layer].mif), true);
  rows.Open(Changes(layers_[layer].mid), true);
  std::string_view object;
  std::string_view row;
  std::uint64_t offset = 0;
  while (objects.Next(object, offset) && rows.Next(row, offset)) {
    Advance(lane, object.size() + row.size());
    ReadChangeKey(row, lane.key);
    const UpdateIndex::Change* change = index_.FindChange(lane.key.toid);
    if (change == nullptr || change->Has(UpdateIndex::Settled) || change->Has(UpdateIndex::Gone)) {
      continue;
    }
    if (!change->Has(UpdateIndex::Replaces)) ++lane.counts.added;
    WriteFeature(layer, object, row);
  }
  CloseLayer(layer);
}

void Updater::CloseLayer(std::size_t layer) {
  // The layer is complete: it goes to the disk while the other layers are still written.
  partMifs_[layer]->CloseDurably();
  partMids_[layer]->CloseDurably();
}

void Updater::RemoveParts() noexcept {
  for (auto& file : partMifs_) file->CloseQuietly();
  for (auto& file : partMids_) file->CloseQuietly();
  for (const LayerFiles& layer : layers_) {
    RemoveFile(Part(layer.mif));
    RemoveFile(Part(layer.mid));
  }
}

void Updater::RemoveChanges() noexcept {
  lanes_.clear();  // closes their readers
  for (const std::string_view suffix : OutputSuffixes(settings_.product)) {
    RemoveFile(Changes(std::string(suffix)));
  }
  RemoveFile(Changes(std::string(kDepartedMembersSuffix)));
}

UpdateOutcome Updater::Run() {
  UpdateOutcome outcome;
  // An update on one job runs no batch, which is where killed runs' staging folders go.
  RemoveAbandonedStagingFolders(directory_);
  try {
    FinishInterruptedCommit();
    for (const LayerFiles& layer : layers_) {
      for (const std::string* suffix : {&layer.mif, &layer.mid}) {
        if (!fs::is_regular_file(PathOf(Held(*suffix)))) {
          throw ConversionError("the layer set has no " + Held(*suffix));
        }
      }
    }
    const OutputCharset charset = CharsetOfHeader(Held(layers_.front().mif));
    if (!ConvertChanges(charset, outcome)) {
      RemoveChanges();
      return outcome;
    }
    outcome.run = {};
    FindRevokedDepartures();
    IndexChanges();
    for (const LayerFiles& layer : layers_) {
      counters_.layers.push_back({settings_.name + layer.mif, 0});
      partMifs_.push_back(std::make_unique<OutputFile>());
      partMifs_.back()->Create(Part(layer.mif));
      partMifs_.back()->WriteBackEarly();
      partMids_.push_back(std::make_unique<OutputFile>());
      partMids_.back()->Create(Part(layer.mid));
      partMids_.back()->WriteBackEarly();
    }
    lanes_.resize(std::clamp<std::size_t>(settings_.jobs, 1, layers_.size()));
    for (Lane& lane : lanes_) OpenLane(lane, changes_);
    StartStreaming();
    // Every layer is streamed before any gets its additions: a feature that moves to a
    // layer streamed earlier is known to replace a held one only once its own is read.
    ForEachLayer([this](Lane& lane, std::size_t layer) { StreamLayer(lane, layer); });
    ForEachLayer([this](Lane& lane, std::size_t layer) { AppendAdditions(lane, layer); });
    for (const Lane& lane : lanes_) AddFeatureCounts(counters_, lane.counts);
    counters_.departedNotHeld = index_.DeparturesNotMet();
    host_.Progress(0, 0, 1.0);
    // From here the update completes: the new set takes the old one's names.
    host_.StageChanged(RunStage::ClosingFiles, "Closing files...please wait");
    CommitSet(set_, directory_, layers_);
    RemoveChanges();
  } catch (const std::exception& error) {
    RemoveParts();
    RemoveChanges();
    const std::string cause = error.what();
    host_.Message(MessageKind::Error, std::string(kUnableToUpdate) + settings_.name + "\n" + cause);
    host_.StageChanged(RunStage::Failed, cause);
    outcome.run = {};
    outcome.run.failedFile = Held(layers_.front().mif);
    outcome.run.failureCause = cause;
    return outcome;
  }
  outcome.run.completed = true;
  outcome.run.resultText = "Layer set " + settings_.name + " updated";
  outcome.stats = counters_;
  return outcome;
}

}  // namespace

UpdateOutcome RunUpdate(const UpdateSettings& settings, ConversionHost& host) {
  std::string directory = settings.outputDirectory;
  if (directory.empty() && !settings.files.empty()) directory = FolderOf(settings.files.front());
  Updater updater(settings, directory, host);
  return updater.Run();
}

}  // namespace quarvel
