/*
 * Sums the feature counts of an update's lanes and words the final totals as text, one line a
 * figure.
 */
#include "update/update_report.h"

namespace quarvel {

// Leaves out departedNotHeld and layers: Updater fills those straight into its total, so a lane's
// share carries only these four.
void AddFeatureCounts(UpdateCounters& total, const UpdateCounters& part) {
  total.replaced += part.replaced;
  total.added += part.added;
  total.removed += part.removed;
  total.stale += part.stale;
}

std::string UpdateReport(const UpdateCounters& stats) {
  std::string report = "Features replaced: " + std::to_string(stats.replaced) +
                       "\nFeatures added: " + std::to_string(stats.added) +
                       "\nFeatures removed: " + std::to_string(stats.removed) +
                       "\nStale features left out: " + std::to_string(stats.stale) +
                       "\nDeparted members not held: " + std::to_string(stats.departedNotHeld) +
                       "\n";
  // Lines follow the order of stats.layers; with none, the report ends after the five counts.
  for (const LayerCount& layer : stats.layers) {
    report += "Objects in " + layer.file + ": " + std::to_string(layer.objects) + "\n";
  }
  return report;
}

}  // namespace quarvel
