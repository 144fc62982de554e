// The ITN road network as the engine reads it: road nodes and road links, each member on the
// line after its networkMember line, each to its own layer.
#include <array>

#include "address_itn/address_itn_layers.h"
#include "address_itn/road_name_index.h"
#include "engine/product_tables.h"

namespace quarvel {

namespace {

QUARVEL_PRODUCT_ROWS(Product::ITN, QUARVEL_ITN_LAYERS)

constexpr ProductDescription kItn{Product::ITN,
                                  kFeatures,
                                  kLayers,
                                  &kMasterMapLayout,
                                  "networkMember",
                                  {},
                                  FileOrder::PairByPair,
                                  "Error - no ITN objects found",
                                  "ITN road network",
                                  &BuildRoadNameIndex};

}  // namespace

const ProductDescription& ItnProduct() { return kItn; }

}  // namespace quarvel
