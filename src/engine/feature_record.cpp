/*
 * Empties the reused record, so that no feature inherits an earlier one's values.
 */
#include "engine/feature_record.h"

namespace quarvel {

void FeatureFields::Clear() {
  ForEachText([](std::string& text) { text.clear(); });
  nonAsciiText = false;
  // ForEachText skips numbers: each needs its own line here.
  anchorPosition = 0;
  calculatedAreaValue = 0.0;
  featureCode = 0;
  heightAboveDatum = 0.0;
  multipleOccupancyCount = 0;
  orientation = 0.0;
  physicalLevel = 0;
  version = 0;
}

}  // namespace quarvel
