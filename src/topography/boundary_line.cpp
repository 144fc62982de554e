// BoundaryLine: the TopographicLine translator with its own identifier position, member end
// tag and layer; boundaries count among the line objects.
#include "topography/polyline_feature.h"

namespace quarvel {

namespace {

const PolylineLayer kBoundaryLineLayer{Layer::BoundaryLine, &Conversion::WriteBoundaryLineRow};

}  // namespace

void Conversion::WriteBoundaryLineHeader() {
  WritePolylineHeader(Mif(Layer::BoundaryLine), MifCharset());
}

void Conversion::WriteBoundaryLineRow() {
  WritePolylineRow(FeatureRecord, RowBuffer, Mid(Layer::BoundaryLine));
}

void Conversion::TranslateBoundaryLine(const FeatureDescription& feature) {
  TranslatePolylineFeature(*this, feature, kBoundaryLineLayer);
}

}  // namespace quarvel
