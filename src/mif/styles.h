// The style tables: which MIF clauses a feature is drawn with, chosen from the few fields of
// the feature that matter, so that the tables know nothing of the conversion.
#pragma once

#include <cstdint>
#include <string_view>

#include "mif/current_style.h"

namespace quarvel {

// A Topography feature's brush, pen, symbol and font: by feature code, refined by make or
// theme for a few codes; every clause a code does not name is the default.
StyleClauses TopoStyle(std::int32_t featureCode, std::string_view make, std::string_view theme);

// A road link's pen: by its descriptive term (the road's class) and, for the classes that
// draw differently as a dual carriageway, its nature of road.
std::string_view RoadPen(std::string_view descriptiveTerm, std::string_view natureOfRoad);

}  // namespace quarvel
