// BoundaryLine: the TopographicLine translator with its own identifier position, member end
// tag and layer; boundaries count among the line objects.
#include "topography/polyline_feature.h"

namespace quarvel {

namespace {

// "<osgb:BoundaryLine" is 18 characters; a blank, fid=, the quote and "osgb" lead to 29.
const PolylineLayer kBoundaryLineLayer{29, "</osgb:boundaryMember>", OutputSlot::BlMif,
                                       &Conversion::WriteBoundaryLineRow};

}  // namespace

void Conversion::WriteBoundaryLineHeader() {
  WritePolylineHeader(File(OutputSlot::BlMif), MifCharset());
}

void Conversion::WriteBoundaryLineRow() {
  WritePolylineRow(FeatureRecord, RowBuffer, File(OutputSlot::BlMid));
}

void Conversion::TranslateBoundaryLine() { TranslatePolylineFeature(*this, kBoundaryLineLayer); }

}  // namespace quarvel
