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
  // Merging: the files go to one layer set of this name, each TOID once as merge says (all
  // files then of one product); departed members listed from departedList. Empty: one layer
  // set per file.
  std::string mergeName;
  const MergeIndex* merge = nullptr;
  const DepartedList* departedList = nullptr;
  // A file of a merge up to this size is converted in memory (a compressed one counts ten
  // times its size); a delivery's chunks are a few megabytes each, and a larger file goes
  // through a staging folder, so that memory does not grow with the size of a file.
  std::uintmax_t mergeInMemoryBytes = std::uintmax_t{64} << 20;
  // Merging without a survey (merge and departedList unset): every file is converted whole,
  // its occurrences noted in file order, and appended without those dropped once the next
  // file is noted. What one pass cannot settle (a failed file, or an occurrence already
  // appended that a later file outranks) ends the run with nothing written or told, and
  // mergeNeedsSurvey set.
  bool mergeInOnePass = false;
};

struct BatchOutcome {
  RunOutcome run;
  // Totals over the files converted; departedMembers and coordinatePairs of the last file
  // (of a merge: the departed members listed).
  RunCounters stats;
  bool mergeNeedsSurvey = false;  // see BatchSettings::mergeInOnePass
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
