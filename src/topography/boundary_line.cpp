// BoundaryLine: the TopographicLine translator with its own identifier position, member end
// tag and layer; boundaries count among the line objects.
#include "topography/polyline_feature.h"
#include "topography/topography_layers.h"

namespace quarvel {

void WriteBoundaryLineHeader(OutputFile& mif, std::string_view charset) {
  WritePolylineHeader(mif, charset);
}

void TranslateBoundaryLine(FeatureContext& context, const FeatureDescription& feature) {
  TranslatePolylineFeature(context, feature, TopographyLayer::BoundaryLine);
}

}  // namespace quarvel
