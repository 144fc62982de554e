// Translators still to come: their layer files stay empty and their features are passed over.
#include "engine/conversion.h"

namespace quarvel {

void Conversion::TranslateCartographicText() {}
void Conversion::WriteCartographicTextHeader() {}

}  // namespace quarvel
