// The Address Layer as the engine reads it: its one feature element and its one layer, made
// from the rows of address_itn_layers.h.
#include "address_itn/address_itn_layers.h"
#include "address_itn/road_name_index.h"
#include "engine/product_tables.h"

namespace quarvel {

QUARVEL_PRODUCT_TABLE(AddressProduct, Product::Address, QUARVEL_ADDRESS_LAYERS,
                      .noObjectsText = "Error - no address objects found", .title = "Address Layer",
                      .prepare = &BuildRoadNameIndex)

}  // namespace quarvel
