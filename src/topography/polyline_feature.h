// What TopographicLine and BoundaryLine share: one polyline per feature, the same elements,
// the same 13 columns and row; they differ in their feature element (where the identifier
// starts, the member end tag) and in their layer files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/conversion.h"

namespace quarvel {

struct PolylineLayer {
  Layer layer;                     // where the object and the row go
  void (Conversion::*writeRow)();  // the layer's row writer
};

// Reads the feature that starts at the conversion's current line up to its member end,
// writes its polyline and its row, and counts one line object.
void TranslatePolylineFeature(Conversion& conversion, const FeatureDescription& feature,
                              const PolylineLayer& layer);

void WritePolylineHeader(OutputFile& mif, std::string_view charset);
void WritePolylineRow(const FeatureFields& record, std::string& buffer, OutputFile& mid);

}  // namespace quarvel
