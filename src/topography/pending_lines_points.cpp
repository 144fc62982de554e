// Translators still to come: their layer files stay empty and their features are passed over.
#include "engine/conversion.h"

namespace quarvel {

void Conversion::TranslateTopographicLine() {}
void Conversion::WriteTopographicLineHeader() {}
void Conversion::TranslateBoundaryLine() {}
void Conversion::WriteBoundaryLineHeader() {}
void Conversion::TranslateTopographicPoint() {}
void Conversion::WriteTopographicPointHeader() {}

}  // namespace quarvel
