// BoundaryLine: the TopographicLine translator with its own identifier position, member end
// tag and layer; boundaries count among the line objects.
#include "topography/polyline_feature.h"

namespace quarvel {

namespace {

// "<osgb:BoundaryLine" is 18 characters; a blank, fid=, the quote and "osgb" lead to 29.
const PolylineLayer kBoundaryLineLayer{29, "</osgb:boundaryMember>", Layer::BoundaryLine,
                                       &Conversion::WriteBoundaryLineRow};

}  // namespace

void Conversion::WriteBoundaryLineHeader() {
  WritePolylineHeader(Mif(Layer::BoundaryLine), MifCharset());
}

void Conversion::WriteBoundaryLineRow() {
  WritePolylineRow(FeatureRecord, RowBuffer, Mid(Layer::BoundaryLine));
}

void Conversion::TranslateBoundaryLine() { TranslatePolylineFeature(*this, kBoundaryLineLayer); }

}  // namespace quarvel
