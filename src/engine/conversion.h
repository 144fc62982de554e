// One conversion: the run state shared by the scanner, the translators and the writers, and
// those routines as member functions. Nothing here is global, so two conversions can run
// side by side.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/conversion_host.h"
#include "engine/feature_record.h"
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
class ScanWorkerPool;
class ThreadCrew;
class DepartedList;
class FeatureKeeper;

// Looked up with the TOID's text as it stands in the record, without building a key string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};
using RoadNameMap = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

// Where the vertex lines of one ring or line go: a text buffer ("x y" CR LF per vertex), and
// for a ring that may outgrow memory, a spill file that takes full batches of it.
struct VertexSink {
  explicit VertexSink(std::string& buffer, OutputFile* spillFile = nullptr)
      : text(buffer), spill(spillFile) {
    text.clear();
  }
  std::string& text;
  OutputFile* spill;
  std::int64_t count = 0;     // vertices of the ring in all
  std::int64_t buffered = 0;  // vertices in text
  bool spilled = false;       // some vertices went to spill
  bool countsPairs = true;    // single points are not counted as coordinate pairs
  bool anyComma = false;      // some tuple held a comma
  // A pair split by blanks or a line end ("x, y", "x ,y") is one vertex: the last vertex line
  // waits for the rest of its pair, after its comma or for a token that begins with one.
  enum class OpenPair { No, AfterComma, ForComma };
  OpenPair open = OpenPair::No;
  // Blanks trimmed from the end of an open vertex line, put back when its pair goes on.
  std::size_t trimmedBlanks = 0;
  // Moves the full batch in text to spill.
  void SpillBatch();
  void Reset() {
    text.clear();
    count = buffered = 0;
    spilled = false;
    anyComma = false;
    open = OpenPair::No;
    trimmedBlanks = 0;
  }
};

struct RunCounters {
  std::int64_t linesRead = 0;
  std::int64_t polygonObjects = 0;
  std::int64_t lineObjects = 0;
  std::int64_t pointObjects = 0;
  std::int64_t textObjects = 0;
  std::int64_t symbolObjects = 0;
  std::int64_t departedMembers = 0;  // current file
  std::int64_t coordinatePairs = 0;  // current file
  // Characters of the current file that the output's character set lacks, written as their
  // base letter or "?".
  std::int64_t charactersReplaced = 0;
  // Occurrences left out of a merged layer set because another occurrence of their TOID is
  // kept (run total).
  std::int64_t duplicatesDropped = 0;
  // Every counter, so that a new one cannot be left out of a comparison.
  bool operator==(const RunCounters&) const = default;
};

// How each counter runs on from file to file: a run total adds up every file's count, while
// a file's own count shows the file converted last. The New File button zeroes the run
// totals and the departed members count.
struct CounterRule {
  std::int64_t RunCounters::*counter;
  bool runTotal;
  bool zeroedByNewFile;
};
inline constexpr std::array kCounterRules = {
    CounterRule{&RunCounters::linesRead, true, true},
    CounterRule{&RunCounters::polygonObjects, true, true},
    CounterRule{&RunCounters::lineObjects, true, true},
    CounterRule{&RunCounters::pointObjects, true, true},
    CounterRule{&RunCounters::textObjects, true, true},
    CounterRule{&RunCounters::symbolObjects, true, true},
    CounterRule{&RunCounters::departedMembers, false, true},
    CounterRule{&RunCounters::coordinatePairs, false, false},
    CounterRule{&RunCounters::charactersReplaced, false, false},
    CounterRule{&RunCounters::duplicatesDropped, true, true},
};
static_assert(sizeof(RunCounters) == kCounterRules.size() * sizeof(std::int64_t),
              "every counter has its rule");

// The counts of a run after a further file's (see CounterRule).
inline void AddFileCounters(RunCounters& run, const RunCounters& file) {
  for (const CounterRule& rule : kCounterRules) {
    run.*rule.counter = rule.runTotal ? run.*rule.counter + file.*rule.counter : file.*rule.counter;
  }
}

// The counts of a file after a further part of it: every count adds up.
inline void AddPartCounters(RunCounters& file, const RunCounters& part) {
  for (const CounterRule& rule : kCounterRules) file.*rule.counter += part.*rule.counter;
}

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
  // Cores one file's lines are scanned on: above 1, the file is cut into parts of about
  // scanChunkBytes, converted side by side and written in order, with the serial result.
  unsigned scanWorkers = 1;
  std::size_t scanChunkBytes = std::size_t{256} << 10;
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

// Removes the leading characters of code 32 or less.
inline std::string_view TrimLeft(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && static_cast<unsigned char>(line[i]) <= 32) ++i;
  return line.substr(i);
}

// Removes the trailing characters of code 32 or less.
inline std::string_view TrimRight(std::string_view line) {
  std::size_t n = line.size();
  while (n > 0 && static_cast<unsigned char>(line[n - 1]) <= 32) --n;
  return line.substr(0, n);
}

class Conversion {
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
  void ClearFeatureRecord() { FeatureRecord.Clear(); }
  // False when the feature just read is left out of a merged layer set (another occurrence
  // of its TOID is kept); it is then counted as a dropped duplicate and written nowhere.
  bool KeepFeature() { return Settings.merge == nullptr || KeepMergedFeature(); }
  // Converts the text of the feature just read to the output's character set, when the file's
  // text is UTF-8 and the output is Windows-1252.
  void EncodeFeatureText() {
    if (encodeText_ && (FeatureRecord.nonAsciiText || HasNonAscii(FeatureRecord.TOID))) {
      EncodeFeatureFields();
    }
  }
  // Converts one text value likewise.
  void EncodeText(std::string& text);
  // The name of the output's character set as the MIF header declares it.
  std::string_view MifCharset() const { return MifCharsetName(Settings.charset); }
  void WriteDepartedMember();

  // ---- styles (mif): the style of the feature just read
  void SelectTopoStyle() {
    CurrentStyle = TopoStyle(FeatureRecord.featureCode, FeatureRecord.make, FeatureRecord.theme);
  }
  void SelectRoadStyle() {
    CurrentStyle.penClause = RoadPen(FeatureRecord.descriptiveTerm, FeatureRecord.natureOfRoad);
  }

  // ---- Topography
  void TranslateTopographicArea(const FeatureDescription& feature);
  void WriteTopographicAreaHeader();
  void WriteLandformAreaHeader();
  void WriteTopographicAreaRow();
  void WriteLandformAreaRow();
  // The region of an area: its outer ring (from memory or the spill file), the holes held in
  // HoleBuffer, the brush and the pen; "none" when the outer ring has no vertex.
  void WriteRegionObject(OutputFile& mif, VertexSink& outer, std::int64_t holeCount);

  void TranslateTopographicLine(const FeatureDescription& feature);
  void WriteTopographicLineHeader();
  void WriteTopographicLineRow();

  void TranslateBoundaryLine(const FeatureDescription& feature);
  void WriteBoundaryLineHeader();
  void WriteBoundaryLineRow();

  void TranslateTopographicPoint(const FeatureDescription& feature);
  void WriteTopographicPointHeader();
  void WriteTopographicPointRow();

  void TranslateCartographicText(const FeatureDescription& feature);
  void WriteCartographicTextHeader();
  void WriteCartographicTextRow();

  void TranslateCartographicSymbol(const FeatureDescription& feature);
  void WriteCartographicSymbolHeader();
  void WriteCartographicSymbolRow();

  // ---- Address and ITN
  void TranslateAddressPoint(const FeatureDescription& feature);
  void WriteAddressPointHeader();
  void WriteAddressPointRow();

  void BuildRoadNameIndex();
  std::string_view FindRoadName(std::string_view toid) const;

  void TranslateRoadLink(const FeatureDescription& feature);
  void WriteRoadLinkHeader();
  void WriteRoadLinkRow();

  void TranslateRoadNode(const FeatureDescription& feature);
  void WriteRoadNodeHeader();
  void WriteRoadNodeRow();

  // ---- line access shared by the scanner and the translators
  // The line at LineCursor, left-trimmed. Past the last line: the file ends inside a feature.
  std::string_view CurrentLine() { return LineAt(LineCursor); }
  // Adds one to LineCursor and returns that line, left-trimmed.
  std::string_view AdvanceLine() {
    ++LineCursor;
    SourceLines->Release(LineCursor);
    return LineAt(LineCursor);
  }
  // The left-trimmed line after LineCursor, without moving.
  std::string_view PeekLine() { return LineAt(LineCursor + 1); }

  // Reads a coordinate list that starts at text (just after "<gml:coordinates>") and runs to
  // the first "<": on following lines too, which are consumed while they do not begin with
  // "<" (a line that does is left for the caller's loop to visit). Every tuple, split at any
  // run of blanks, tabs or line ends, goes to sink as one vertex line and is counted as a
  // coordinate pair.
  void ReadCoordinates(std::string_view text, VertexSink& sink);
  // Like ReadCoordinates, for text that ends at its first "<" or at the end of its line;
  // true when it ends at a "<".
  bool ReadCoordinatesOnLine(std::string_view text, VertexSink& sink);
  // ReadCoordinatesOnLine for a line that comes in pieces (see LineSource::LineContinues).
  bool ReadCoordinatesInPieces(std::string_view text, VertexSink& sink);
  // The tuples of text, up to its first "<"; true when there is one. When lineGoesOn, text
  // is a piece of a longer line, and a tuple that reaches its end is left for the next
  // piece: unread is then its length.
  bool ReadTuples(std::string_view text, VertexSink& sink, bool lineGoesOn, std::size_t& unread);
  // The coordinate text of a ring or line whose element starts on boundaryLine: found on
  // that line or, reading ahead, on one of the three lines after it.
  void ReadBoundaryCoordinates(std::string_view boundaryLine, VertexSink& sink);
  // The coordinates element of a single-point feature (point, text anchor, symbol): line holds
  // "<gml:coordinates>" at its start or at position 31, behind a 30-character tag such as
  // "<gml:Point srsName='osgb:BNG'>". Then the element is read whole, like any other, and its
  // first tuple goes to point as the vertex text "x y" (empty when it holds none), and the
  // result is true. Counts no coordinate pair.
  bool ReadPointCoordinates(std::string_view line, std::string& point);
  // Counts added coordinate pairs, telling the host of every multiple of ten reached.
  void CountCoordinatePairs(std::int64_t added);

  OutputFile& File(OutputSlot slot) { return OutputFileSet_[static_cast<std::size_t>(slot)]; }
  OutputFile& Mif(Layer layer) { return File(MifSlot(layer)); }
  OutputFile& Mid(Layer layer) { return File(MidSlot(layer)); }

  // The run state, under the names the translators know it by.
  std::unique_ptr<LineSource> SourceLines;
  std::int64_t LineCursor = 0;
  FeatureFields FeatureRecord;
  StyleClauses CurrentStyle;
  RunCounters ConversionStats;
  Product ProductType = Product::Topo;
  std::string CurrentFile;
  std::string OutputBase;
  // TOID of a referenced link -> name of the last road that references it.
  RoadNameMap RoadNameIndex;
  ConversionHost& Host;

  // Scratch buffers reused from feature to feature.
  std::string RowBuffer;
  std::string VertexBuffer;
  std::string HoleBuffer;
  std::string RingBuffer;

 private:
  friend class ScanWorkerPool;

  void ConvertOneFile();
  // The bytes of path, from Settings.inputs or the disk.
  std::unique_ptr<ByteSource> OpenInput(const std::string& path) const;
  void LoadSourceLines();
  // Whether the current file's text is converted to Windows-1252: by the run's setting and
  // the file's XML declaration.
  void ChooseTextEncoding();
  bool KeepMergedFeature();
  // True when a file of a merge is better scanned on one core, whatever Settings.scanWorkers.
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
  // The scanner's loop from LineCursor; it returns false on reaching the stop line of a part
  // (LineSource::AtStop), true after the collection's end line.
  bool ScanLines();
  // ScanLines to the end, with the file's parts converted on Settings.scanWorkers cores.
  void ScanInParallel();
  void NameOutput();
  // Which other product the current file's first feature belongs to, as a sentence; or empty.
  std::string ProductNote() const;
  // Ends the file when a name given for its set is another file's set of this run.
  void RefuseTakenName(const std::string& name);
  void CreateOutputFiles();
  RunOutcome Failed(RunOutcome& outcome, const std::string& what, std::int64_t lineNumber);
  void FailFile(const std::string& cause);
  void ReportProgress();
  // bytesRead of bytesTotal of the file on disk, when its lines are not counted in advance.
  void ReportProgress(std::uint64_t bytesRead, std::uint64_t bytesTotal);
  // Every line a translator reads passes here, so it is inline; running out of lines is not.
  std::string_view LineAt(std::int64_t index) {
    const std::optional<std::string_view> line = SourceLines->Line(index);
    if (!line) FileEndsInsideFeature();
    return TrimLeft(*line);
  }
  [[noreturn]] static void FileEndsInsideFeature();

  OutputFile OutputFileSet_[static_cast<std::size_t>(OutputSlot::Count)];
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
  // The threads a scan on several cores runs on, kept from file to file. The crew belongs to
  // parallel/, above the engine, so it is ended there and this header needs only its name.
  struct EndThreadCrew {
    void operator()(ThreadCrew* crew) const noexcept;
  };
  std::unique_ptr<ThreadCrew, EndThreadCrew> scanCrew_;
  // A part's conversion looks road names up in the whole file's index.
  const RoadNameMap* sharedRoadNames_ = nullptr;
};

// The first line of the message of a file whose conversion failed; the file and the cause
// follow.
inline constexpr std::string_view kUnableToContinue = "Unable to continue processing GML file: ";
// The last line of a plain file's failure message: none of its layer files is left.
inline constexpr std::string_view kLayersNotWritten = "Its layer files were not written.";
// Where a coordinate list begins.
inline constexpr std::string_view kCoordinatesTag = "<gml:coordinates>";
// The first line of a departed members list.
inline constexpr std::string_view kDepartedMembersHeading = "Departed_members_TOIDs";
// The suffix of a departed members list.
inline constexpr std::string_view kDepartedMembersSuffix = "_dm.txt";
// What the files of a merged layer set are called until the set is complete.
inline constexpr std::string_view kUnfinishedSuffix = ".part";

// The 1-based slice of line starting at start, length characters long; shorter (and then
// matching nothing of that length) when the line ends first.
inline bool SliceEquals(std::string_view line, std::size_t start, std::string_view text) {
  return line.size() >= start - 1 + text.size() && line.substr(start - 1, text.size()) == text;
}

}  // namespace quarvel
