// What an update did, counted, and told as the command line prints it and the window shows
// it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel {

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

// Adds the feature counts of part (a thread's share) to total.
void AddFeatureCounts(UpdateCounters& total, const UpdateCounters& part);

// The statistics of an update, one line each.
std::string UpdateReport(const UpdateCounters& stats);

}  // namespace quarvel
