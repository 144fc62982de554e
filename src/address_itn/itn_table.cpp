// The ITN road network as the engine reads it: road nodes and road links, each member on the
// line after its networkMember line, each to its own layer.
#include <array>

#include "address_itn/address_itn_layers.h"
#include "address_itn/road_name_index.h"
#include "engine/product_tables.h"

namespace quarvel {

namespace {

QUARVEL_PRODUCT_ROWS(Product::ITN, QUARVEL_ITN_LAYERS)

constexpr ProductDescription kItn{
    .product = kThisProduct,
    .features = kFeatures,
    .layers = kLayers,
    .memberLine = "networkMember",
    .noObjectsText = "Error - no ITN objects found",
    .title = "ITN road network",
    .prepare = &BuildRoadNameIndex,
};

}  // namespace

const ProductDescription& ItnProduct() { return kItn; }

}  // namespace quarvel
