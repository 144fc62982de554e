// The Topography product as the engine reads it: its feature elements with their member end
// tags and translators, and its layers with their files and header writers, all made from
// the rows of topography_layers.h.
#include <array>

#include "engine/product_tables.h"
#include "topography/topography_layers.h"

namespace quarvel {

namespace {

QUARVEL_PRODUCT_ROWS(Product::Topo, QUARVEL_TOPOGRAPHY_LAYERS)

constexpr ProductDescription kTopography{
    .product = kThisProduct,
    .features = kFeatures,
    .layers = kLayers,
    .spillSuffix = ".tmp",
    .fileOrder = FileOrder::AllMifsFirst,
    .noObjectsText = "Error - no topographic objects found",
    .title = "Topography layer",
};

}  // namespace

const ProductDescription& TopographyProduct() { return kTopography; }

}  // namespace quarvel
