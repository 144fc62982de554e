// Translators still to come: their layer files stay empty and their features are passed over.
#include "engine/conversion.h"

namespace quarvel {

void Conversion::TranslateAddressPoint() {}
void Conversion::WriteAddressPointHeader() {}
void Conversion::BuildRoadNameIndex() {}
void Conversion::TranslateRoadLink() {}
void Conversion::WriteRoadLinkHeader() {}
void Conversion::TranslateRoadNode() {}
void Conversion::WriteRoadNodeHeader() {}

}  // namespace quarvel
