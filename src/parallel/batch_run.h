// A batch of files converted several at a time, one Conversion per file, with the result a
// serial run would give: the same output files, the same messages in list order, the same
// statistics, and a failure reported as the first failing file in list order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/conversion_host.h"

namespace quarvel {

class FeatureKeeper;

// A file of a merging batch once converted, as the merge takes it in list order. It stays
// valid until the merge has appended it (BatchMerge::Appended).
struct ConvertedFile {
  std::string path;        // the input file
  std::string stagedBase;  // its layer set on disk, the suffixes to follow; empty: in blocks
  const std::vector<TextBlock>* blocks = nullptr;  // one per output file, in memory
  RunCounters* stats = nullptr;                    // what the merge drops is taken off
  std::vector<std::string>* warnings = nullptr;    // told after the file's own messages
};

// What a merging batch leaves to the merge, which owns its rule: the keeper each file's
// conversion asks of its features, and what becomes of the converted files, taken in list
// order. The batch only runs the files and passes on their outputs and messages.
class BatchMerge {
 public:
  virtual ~BatchMerge() = default;
  // Before the first file: the set is made in directory.
  virtual void Begin(const std::string& directory) = 0;
  // From a worker, before file index is converted.
  virtual FeatureKeeper* KeeperFor(std::size_t index) = 0;
  // In list order, each file converted completely. False: the merge cannot be settled this
  // way (a provisional merge only); a fault in writing the set is thrown.
  virtual bool Take(std::size_t index, const ConvertedFile& file) = 0;
  // After the last file is taken: false as Take.
  virtual bool Complete() = 0;
  // How many files, from the first, the set holds: their outputs may be reused.
  virtual std::size_t Appended() const = 0;
  // Gives the set its names; the departed members listed, or -1 when none are. Throws on a
  // fault.
  virtual std::int64_t Finish() = 0;
  virtual void Remove() noexcept = 0;
  // True when the merge may give up part-way: the files' messages are then held until it
  // completes, and a run it gives up ends with nothing written or told.
  virtual bool Provisional() const = 0;
  // Converted files waiting beyond one a job, so that the workers run on while the merge
  // falls behind.
  virtual std::size_t FilesAhead() const = 0;
};

struct BatchFile {
  std::string path;
  Product product = Product::Topo;
};

struct BatchSettings {
  std::vector<BatchFile> files;  // in list order
  std::string outputDirectory;   // empty: the first file's folder
  bool departedMembers = false;
  OutputCharset charset = OutputCharset::Windows1252;
  unsigned jobs = 1;         // files converted at once
  bool lineProgress = true;  // see RunSettings::lineProgress
  // Merging: the files go to one layer set, as merge writes it (all files then of one
  // product). Null: one layer set per file.
  BatchMerge* merge = nullptr;
  // A file of a merge up to this size is converted in memory (a compressed one counts ten
  // times its size); a delivery's chunks are a few megabytes each, and a larger file goes
  // through a staging folder, so that memory does not grow with the size of a file.
  std::uintmax_t mergeInMemoryBytes = std::uintmax_t{64} << 20;
};

struct BatchOutcome {
  RunOutcome run;
  // Totals over the files converted; departedMembers and coordinatePairs of the last file
  // (of a merge: the departed members listed).
  RunCounters stats;
  bool mergeGaveUp = false;  // see BatchMerge::Provisional
};

// Runs the batch, talking to host from the calling thread and, under a lock, from the
// workers. Questions (a short name) reach host as they arise; messages reach it in list
// order; progress is shown for the earliest file still running. host.MeasureText is called
// from the workers without the lock and must be safe to call from several threads at once
// (the engine's own table is).
BatchOutcome RunBatch(const BatchSettings& settings, ConversionHost& host);

// True when the file at path is known to hold at most limit bytes once read, a compressed one
// counting ten times its size.
bool FitsInMemory(const std::string& path, std::uintmax_t limit);

}  // namespace quarvel
