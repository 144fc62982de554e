// The Topography product as the engine reads it: its feature elements with their member end
// tags and translators, and its layers with their files and header writers, all made from
// the rows of topography_layers.h.
#include "engine/product_tables.h"
#include "topography/topography_layers.h"

namespace quarvel {

QUARVEL_PRODUCT_TABLE(TopographyProduct, Product::Topo, QUARVEL_TOPOGRAPHY_LAYERS,
                      .spillSuffix = ".tmp", .fileOrder = FileOrder::AllMifsFirst,
                      .noObjectsText = "Error - no topographic objects found",
                      .title = "Topography layer")

}  // namespace quarvel
