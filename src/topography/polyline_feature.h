// What TopographicLine and BoundaryLine share: one polyline per feature, the same elements,
// the same 13 columns and row; they differ in their feature element (where the identifier
// starts, the member end tag) and in their layer files.
#pragma once

#include <string_view>

#include "engine/feature_context.h"
#include "engine/layers.h"
#include "mif/output_file.h"

namespace quarvel {

// Reads the feature that starts at the context's current line up to its member end, writes
// its polyline to layer's .mif and its row to the .mid, and counts one line object.
void TranslatePolylineFeature(FeatureContext& context, const FeatureDescription& feature,
                              LayerPlace layer);

void WritePolylineHeader(OutputFile& mif, std::string_view charset);

}  // namespace quarvel
