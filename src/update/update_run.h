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

struct LayerCount {
  std::string file;  // the layer's .mif, without its folder
  std::int64_t objects = 0;
  bool operator==(const LayerCount&) const = default;
};

struct UpdateCounters {
  std::int64_t replaced = 0;         // held features replaced by a higher version
  std::int64_t added = 0;            // features the set did not hold
  std::int64_t removed = 0;          // held features that departed
  std::int64_t stale = 0;            // changes of a version not above the one held
  std::int64_t departedNotHeld = 0;  // departures of TOIDs the set did not hold
  std::vector<LayerCount> layers;    // after the update
  bool operator==(const UpdateCounters&) const = default;
};

struct UpdateOutcome {
  RunOutcome run;
  UpdateCounters stats;
};

// The product whose layer files of the set name are all in directory, or nothing.
std::optional<Product> HeldProduct(const std::string& directory, const std::string& name);

// The set that a layer file (NAME_ta.mif, ...) belongs to, when all its layer files are
// there; the window picks a set by one of its files.
struct HeldSet {
  std::string directory;
  std::string name;
  Product product = Product::Topo;
};
std::optional<HeldSet> HeldSetOf(const std::string& layerFile);

// The first of files whose first feature tells another product than product, or nothing. A
// file that tells none (departed members only), or cannot be read, goes with any: the run
// reports an unreadable file itself.
std::optional<std::string> FileOfOtherProduct(const std::vector<std::string>& files,
                                              Product product);

// The statistics of an update, one line each, as the command line prints them and the
// window shows them.
std::string UpdateReport(const UpdateCounters& stats);

// Applies the files to the set. On failure the set is left exactly as it was: the failure's
// message has reached host, and outcome.run says what failed.
UpdateOutcome RunUpdate(const UpdateSettings& settings, ConversionHost& host);

// The files a set's commit leaves while its new layer files take the old ones' names; an
// update that finds one finishes that commit before anything else (see RunUpdate).
inline constexpr std::string_view kCommitSuffix = ".commit";
// The name the changes are converted under, beside the set, while an update runs.
inline constexpr std::string_view kChangesSuffix = "~changes";

}  // namespace quarvel
