// The Address Layer's and the ITN road network's layers, one row each, in the order their
// files are written (the rows' makers are explained in engine/product_tables.h). A layer's
// translator and header writer are defined in its feature type's file; these lists declare
// them, number each product's layers and make the products' tables (address_table.cpp,
// itn_table.cpp).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/layers.h"
#include "engine/product_tables.h"

// clang-format off
#define QUARVEL_ADDRESS_LAYERS(OWN, FED)                  \
  OWN(AddressPoint, "_ad",    Point, addressPointMemberEnd)

#define QUARVEL_ITN_LAYERS(OWN, FED)                      \
  OWN(RoadLink,     "_itnrl", Pline, networkMemberEnd)    \
  OWN(RoadNode,     "_itnrn", Point, networkMemberEnd)
// clang-format on

namespace quarvel {

QUARVEL_LAYER_PLACES(AddressLayer, QUARVEL_ADDRESS_LAYERS)
QUARVEL_ADDRESS_LAYERS(QUARVEL_DECLARE_OWN_LAYER, QUARVEL_DECLARE_FED_LAYER)

QUARVEL_LAYER_PLACES(ItnLayer, QUARVEL_ITN_LAYERS)
QUARVEL_ITN_LAYERS(QUARVEL_DECLARE_OWN_LAYER, QUARVEL_DECLARE_FED_LAYER)

}  // namespace quarvel
