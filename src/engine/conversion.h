// One conversion: the run state shared by the scanner and the writers, of which the
// translators are handed only the FeatureContext part. Nothing here is global, so two
// conversions can run side by side.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/conversion_host.h"
#include "engine/feature_context.h"
#include "engine/feature_record.h"
#include "engine/feature_scan_strategy.h"
#include "engine/gml_layout.h"
#include "engine/layers.h"
#include "input/line_source.h"
#include "mif/charset.h"
#include "mif/current_style.h"
#include "mif/output_charset.h"
#include "mif/output_file.h"
#include "mif/styles.h"

namespace quarvel {

class OutputFile;
class InputOpener;
class ByteSource;
class DepartedList;
class FeatureKeeper;

// The warning that count characters of file were not in Windows-1252.
std::string ReplacedCharactersMessage(std::int64_t replaced, std::string_view file);

// The counts a feature adds to the statistics when it is written, in the order of
// kFeatureCounters: taken back when a merge drops it.
using FeatureCounts = std::array<std::int32_t, 6>;

// The counters a feature adds to as it is written, which a merge may take back.
inline constexpr std::array<std::int64_t RunCounters::*, std::tuple_size_v<FeatureCounts>>
    kFeatureCounters = {&RunCounters::polygonObjects, &RunCounters::lineObjects,
                        &RunCounters::pointObjects,   &RunCounters::textObjects,
                        &RunCounters::symbolObjects,  &RunCounters::charactersReplaced};

// What the feature counters grew by from before to after.
inline FeatureCounts CountsBetween(const RunCounters& before, const RunCounters& after) {
  FeatureCounts counts{};
  for (std::size_t i = 0; i < kFeatureCounters.size(); ++i) {
    counts[i] = static_cast<std::int32_t>(after.*kFeatureCounters[i] - before.*kFeatureCounters[i]);
  }
  return counts;
}

// Takes back what a feature left out of the output had added.
inline void TakeBackCounts(RunCounters& counters, const FeatureCounts& counts) {
  for (std::size_t i = 0; i < kFeatureCounters.size(); ++i) {
    counters.*kFeatureCounters[i] -= counts[i];
  }
}

// What the front end sets before a run: the window's file list, output directory box,
// product buttons and departed members check box.
struct RunSettings {
  std::vector<std::string> files;  // in the order they are converted
  std::string outputDirectory;     // empty: the first file's folder
  Product product = Product::Topo;
  bool departedMembers = false;
  // The character set of the text written: Windows-1252, which the MIF header has always
  // declared, converted from UTF-8 input; or the input's bytes unchanged, declared UTF-8.
  OutputCharset charset = OutputCharset::Windows1252;
  // Merging: every file's features go to one layer set named mergeName in the output
  // directory, those that merge keeps. The set is written under temporary names and takes
  // its own only when complete. Empty: one layer set per file.
  std::string mergeName;
  FeatureKeeper* merge = nullptr;
  // Where Settings.files begin among the files merge was made for: a batch converts the
  // files of a merge one Conversion each.
  std::uint32_t mergeFileOffset = 0;
  // When set, the layer files are written in memory, in the storage these blocks hold (one
  // per output file of the product, in creation order), and handed back by TakeOutputs: a
  // merging batch appends a chunk's files without writing and reading them again.
  std::vector<TextBlock>* memoryOutputs = nullptr;
  // When set, the files are read through it instead of from the disk.
  const InputOpener* inputs = nullptr;
  // With merging and departedMembers: the delivery's departed members, each once.
  const DepartedList* departedList = nullptr;
  // How a file's lines are scanned when not one after the other here (on several cores):
  // with the serial result, owned by the caller. A file of a merge that is better scanned in
  // order is scanned serially all the same.
  FeatureScanStrategy* scanStrategy = nullptr;
  // Progress shown by lines: a plain file scanned on one core has its lines counted before
  // the scan, which reads it twice. Without it progress follows the bytes read; the
  // statistics are the same.
  bool lineProgress = true;
  // A line longer than this is read in pieces where it holds coordinates, else refused.
  std::size_t lineLimit = LineSource::kDefaultLineLimit;
};

struct RunOutcome {
  bool completed = false;    // every file converted
  bool closeFailed = false;  // "Error closing file(s)." was reported at least once
  std::string resultText;    // the result line of a completed run
  std::string failedFile;    // the file whose conversion failed
  std::string failureCause;  // the cause line of the failure message
  // After a result line that found no objects: which product the last file's first feature
  // belongs to, when not the one it was converted as; else empty.
  std::string productNote;
};

class Conversion : public FeatureContext {
 public:
  explicit Conversion(ConversionHost& host);
  ~Conversion();
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  RunSettings Settings;

  // Runs over Settings.files; reports through the host and returns how the run ended.
  RunOutcome ConvertFiles();
  // What a run with Settings.memoryOutputs wrote, one block per output file in creation
  // order, and the departed members list last when the run lists one per file.
  void TakeOutputs(std::vector<TextBlock>& blocks);
  // Zeroes the run totals, as the window's New File button does.
  void ResetRunTotals();
  // May be called from another thread: the run stops at the next line and fails.
  void RequestStop() { stopRequested_.store(true, std::memory_order_relaxed); }

  const RunCounters& Stats() const { return ConversionStats; }
  const std::string& OutputDirectory() const { return Settings.outputDirectory; }

  // ---- run (conversion_run.cpp)
  void SelectProduct();
  void CloseOutputFiles();

  // ---- scanner, record, departed members (engine)
  void ScanFeatures();
  bool KeepFeature() override { return Settings.merge == nullptr || KeepMergedFeature(); }
  void EncodeFeatureText() override {
    if (encodeText_ && (FeatureRecord.nonAsciiText || HasNonAscii(FeatureRecord.TOID))) {
      EncodeFeatureFields();
    }
  }
  // Converts one text value likewise.
  void EncodeText(std::string& text) override;
  std::unique_ptr<ByteSource> ReopenInput() const override { return OpenInput(CurrentFile); }
  // The name of the output's character set as the MIF header declares it.
  std::string_view MifCharset() const { return MifCharsetName(Settings.charset); }
  void WriteDepartedMember();

  // ---- for a scan strategy (feature_scan_strategy.h) that cuts the file into parts
  // The scanner's loop from LineCursor; it returns false on reaching the stop line of a part
  // (LineSource::AtStop), true after the collection's end line.
  bool ScanLines();
  // Sets this conversion up to scan parts of whole's current file into memory.
  void ScanPartsOf(const Conversion& whole);
  // Whether RequestStop was called.
  bool StopRequested() const { return stopRequested_.load(std::memory_order_relaxed); }
  // Whether the current file's lines are still to be added to linesRead at the end of its
  // scan; they no longer are after this call, the caller adding them.
  bool TakeLinesUncounted() { return std::exchange(linesUncounted_, false); }
  // bytesRead of bytesTotal of the file on disk, when its lines are not counted in advance.
  void ReportProgress(std::uint64_t bytesRead, std::uint64_t bytesTotal);

  // The run state beside what the translators are handed.
  Product ProductType = Product::Topo;
  std::string CurrentFile;
  std::string OutputBase;

 private:
  void ConvertOneFile();
  // The bytes of path, from Settings.inputs or the disk.
  std::unique_ptr<ByteSource> OpenInput(const std::string& path) const;
  void LoadSourceLines();
  // Whether the current file's text is converted to Windows-1252: by the run's setting and
  // the file's XML declaration.
  void ChooseTextEncoding();
  bool KeepMergedFeature();
  // True when a file of a merge is better scanned on one core, whatever Settings.scanStrategy.
  bool ScanOnOneCore();
  bool Merging() const { return !Settings.mergeName.empty(); }
  bool ListsDepartedPerFile() const { return Settings.departedMembers && !Merging(); }
  // The path a layer file is written to until its set is complete.
  std::string OutputPath(std::string_view suffix) const;
  // The merged set once every file is converted: closed, its departed members listed, and
  // its files given their own names.
  void FinishMergedSet();
  // Removes what a failed file or merge wrote, so that no layer file is left looking complete.
  void RemoveUnfinishedSet() noexcept;
  // Gives a plain file's closed layer files their own names, all of them or none.
  void GiveFinishedNames();
  // The suffixes of the files of the current set, as named on disk.
  std::vector<std::string_view> SetSuffixes() const;
  // The name a layer file has once complete.
  std::string FinishedPath(std::string_view suffix) const;
  // Fails the file at once when a folder stands where one of its layer files is to go.
  void RefuseFoldersInTheWay() const;
  void EncodeFeatureFields();
  // Tells the user, once per file, how many characters the output's character set lacked.
  void ReportReplacedCharacters();
  void NameOutput();
  // Which other product the current file's first feature belongs to, as a sentence; or empty.
  std::string ProductNote() const;
  // Ends the file when a name given for its set is another file's set of this run.
  void RefuseTakenName(const std::string& name);
  void CreateOutputFiles();
  // Runs the product's step before the scan of the current file, if it has one.
  void PrepareFile();
  // Lets go of what that step made, once the file's features are all written.
  void ReleaseFileState();
  RunOutcome Failed(RunOutcome& outcome, const std::string& what, std::int64_t lineNumber);
  void FailFile(const std::string& cause);
  void ReportProgress();
  std::string encodeScratch_;
  std::uint32_t fileIndex_ = 0;  // of the current file in Settings.files
  // The set names given in this run in place of a file's own, with their files.
  std::vector<std::pair<std::string, std::string>> givenNames_;
  bool encodeText_ = false;     // the current file's text is converted to Windows-1252
  std::int64_t lineCount_ = 0;  // of the current file, when known in advance
  bool lineCountKnown_ = false;
  bool linesUncounted_ = false;  // a scan began whose lines go to linesRead only at its end
  std::int64_t nextProgressLine_ = 0;
  bool closeFailed_ = false;
  // The current set's files are on disk under their unfinished names.
  bool unfinishedSet_ = false;
  bool scanning_ = false;  // the lines are being scanned: a fault has a line number
  std::atomic<bool> stopRequested_{false};
  // What the product's step before the scan made of the current file; ProductFileState
  // points to it.
  std::unique_ptr<ProductState> fileState_;
};

// The first line of the message of a file whose conversion failed; the file and the cause
// follow.
inline constexpr std::string_view kUnableToContinue = "Unable to continue processing GML file: ";
// The last line of a plain file's failure message: none of its layer files is left.
inline constexpr std::string_view kLayersNotWritten = "Its layer files were not written.";
// The first line of a departed members list.
inline constexpr std::string_view kDepartedMembersHeading = "Departed_members_TOIDs";
// The suffix of a departed members list.
inline constexpr std::string_view kDepartedMembersSuffix = "_dm.txt";
// What the files of a merged layer set are called until the set is complete.
inline constexpr std::string_view kUnfinishedSuffix = ".part";

}  // namespace quarvel
