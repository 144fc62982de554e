/*
 * Gives each lane its own readers of the converted changes and spreads the layers over the lanes.
 * A lookup moves a reader's window, so lanes cannot share readers. In ForEachLayer the lanes draw
 * from one counter: a lane that finishes early takes the next layer.
 */
#include "update/layer_pool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace quarvel {
namespace {

// Random reads of the converted changes fetch a little at a time: most objects are small.
constexpr std::size_t kLookupWindow = std::size_t{16} << 10;

}  // namespace

void OpenLane(Lane& lane, const std::vector<ChangeFiles>& changes) {
  lane.changeObjects.resize(changes.size());
  lane.changeRows.resize(changes.size());
  for (std::size_t layer = 0; layer < changes.size(); ++layer) {
    if (changes[layer].changes == 0) continue;
    lane.changeObjects[layer] = std::make_unique<MifObjects>(kLookupWindow);
    lane.changeObjects[layer]->Open(changes[layer].mif, true);
    lane.changeRows[layer] = std::make_unique<MidRows>(kLookupWindow);
    lane.changeRows[layer]->Open(changes[layer].mid, true);
  }
}

void ForEachLayer(std::vector<Lane>& lanes, const std::vector<std::uintmax_t>& layerSizes,
                  const std::function<void(Lane&, std::size_t)>& work) {
  std::vector<std::size_t> order(layerSizes.size());
  for (std::size_t layer = 0; layer < order.size(); ++layer) order[layer] = layer;
  // Starting the longest work first keeps a big layer from running alone at the end: sizes 5, 90,
  // 40 give the order 1, 2, 0.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return layerSizes[a] > layerSizes[b]; });
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::vector<std::exception_ptr> failures(lanes.size());
  auto run = [&](std::size_t laneIndex) {
    try {
      for (std::size_t i = next++; i < order.size() && !failed; i = next++) {
        work(lanes[laneIndex], order[i]);
      }
    } catch (...) {
      // An exception leaving a thread's function would end the program. Each lane writes its own
      // slot, so no lock is needed.
      failures[laneIndex] = std::current_exception();
      failed = true;
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t lane = 1; lane < lanes.size(); ++lane) threads.emplace_back(run, lane);
  // The calling thread works as lane 0, so one lane starts no thread.
  run(0);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace quarvel
