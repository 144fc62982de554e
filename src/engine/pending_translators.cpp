// Feature types whose translators are still to come: their layer files are created empty
// and the scanner passes their features over. Each entry leaves as its translator lands.
#include "engine/conversion.h"

namespace quarvel {

void Conversion::WriteTopographicLineHeader() {}
void Conversion::WriteTopographicPointHeader() {}
void Conversion::WriteBoundaryLineHeader() {}
void Conversion::WriteCartographicTextHeader() {}
void Conversion::WriteCartographicSymbolHeader() {}
void Conversion::WriteAddressPointHeader() {}
void Conversion::WriteRoadLinkHeader() {}
void Conversion::WriteRoadNodeHeader() {}
void Conversion::BuildRoadNameIndex() {}

}  // namespace quarvel
