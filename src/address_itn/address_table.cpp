// The Address Layer as the engine reads it: its one feature element and its one layer.
#include <array>

#include "address_itn/address_itn_layers.h"
#include "address_itn/road_name_index.h"
#include "engine/product_tables.h"

namespace quarvel {

namespace {

QUARVEL_PRODUCT_ROWS(Product::Address, QUARVEL_ADDRESS_LAYERS)

constexpr ProductDescription kAddress{
    .product = kThisProduct,
    .features = kFeatures,
    .layers = kLayers,
    .noObjectsText = "Error - no address objects found",
    .title = "Address Layer",
    .prepare = &BuildRoadNameIndex,
};

}  // namespace

const ProductDescription& AddressProduct() { return kAddress; }

}  // namespace quarvel
