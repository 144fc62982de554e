// The threads an update streams its layers on: each lane (one per thread) has its own readers
// of the converted changes, looked up at random, and its own counts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "update/layer_reader.h"
#include "update/layer_text.h"
#include "update/update_report.h"

namespace quarvel {

struct Lane {
  // Null for a layer without changes.
  std::vector<std::unique_ptr<MifObjects>> changeObjects;
  std::vector<std::unique_ptr<MidRows>> changeRows;
  RowKey key;
  UpdateCounters counts;
  std::uint64_t unreported = 0;  // bytes streamed since the last report
};

// The converted changes' layer files, a .mif and its .mid per layer, and how many changes
// the layer holds.
struct ChangeFiles {
  std::string mif;
  std::string mid;
  std::size_t changes = 0;
};

// Opens lane's readers of the layers that hold changes: a lookup only goes to a change's own
// layer, and most updates change few of the layers.
void OpenLane(Lane& lane, const std::vector<ChangeFiles>& changes);

// Runs work(lane, layer) for every layer, one lane a thread, the largest layers (by
// layerSizes) first; the first failure is thrown once all have stopped.
void ForEachLayer(std::vector<Lane>& lanes, const std::vector<std::uintmax_t>& layerSizes,
                  const std::function<void(Lane&, std::size_t)>& work);

}  // namespace quarvel
