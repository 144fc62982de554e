// Change-only updates applied to a layer set that a merge (or an earlier update) wrote: the
// change-only files are converted as one merged set of changes, then the holding streams
// past once, layer by layer, into a new set that replaces the old only when complete and on
// the disk.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/conversion_host.h"
#include "parallel/batch_run.h"
#include "update/update_report.h"

namespace quarvel {

struct UpdateSettings {
  std::vector<std::string> files;  // the change-only files, in the order they apply
  std::string outputDirectory;     // where the layer set is; empty: the first file's folder
  std::string name;                // of the layer set
  Product product = Product::Topo;
  unsigned jobs = 1;  // see MergeSettings
  bool lineProgress = true;
  // Set, from any thread, to stop the update: the changes' conversion on one job stops at its
  // next line, the streaming of the set at its next object, and the update fails leaving the
  // set as it was. Once the new set takes the old one's names the update runs to its end.
  const std::atomic<bool>* stop = nullptr;
};

struct UpdateOutcome {
  RunOutcome run;
  UpdateCounters stats;
};

// Applies the files to the set. On failure the set is left exactly as it was: the failure's
// message has reached host, and outcome.run says what failed.
UpdateOutcome RunUpdate(const UpdateSettings& settings, ConversionHost& host);

}  // namespace quarvel
