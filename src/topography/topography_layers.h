// The Topography layers, one row each, in the order their files are written (the rows'
// makers are explained in engine/product_tables.h). A layer's translator and header writer
// are defined in its feature type's file; this list declares them, numbers the layers as
// TopographyLayer and makes the product's table (topography_table.cpp).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/layers.h"
#include "engine/product_tables.h"

// clang-format off
#define QUARVEL_TOPOGRAPHY_LAYERS(OWN, FED)                            \
  OWN(TopographicArea,    "_ta", Region, topographicMemberEnd)          \
  /* The areas whose descriptive group is "Landform". */                \
  FED(LandformArea,       "_tf", Region, TopographicArea)               \
  OWN(TopographicLine,    "_tl", Pline,  topographicMemberEnd)          \
  OWN(TopographicPoint,   "_tp", Point,  topographicMemberEnd)          \
  OWN(BoundaryLine,       "_bl", Pline,  boundaryMemberEnd)             \
  OWN(CartographicText,   "_ct", Text,   cartographicMemberEnd)         \
  OWN(CartographicSymbol, "_cs", Point,  cartographicMemberEnd)
// clang-format on

namespace quarvel {

QUARVEL_LAYER_PLACES(TopographyLayer, QUARVEL_TOPOGRAPHY_LAYERS)
QUARVEL_TOPOGRAPHY_LAYERS(QUARVEL_DECLARE_OWN_LAYER, QUARVEL_DECLARE_FED_LAYER)

}  // namespace quarvel
