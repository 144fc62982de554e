// The ITN road network as the engine reads it: road nodes and road links, each member on the
// line after its networkMember line, each to its own layer, made from the rows of
// address_itn_layers.h.
#include "address_itn/address_itn_layers.h"
#include "address_itn/road_name_index.h"
#include "engine/product_tables.h"

namespace quarvel {

QUARVEL_PRODUCT_TABLE(ItnProduct, Product::ITN, QUARVEL_ITN_LAYERS, .memberLine = "networkMember",
                      .noObjectsText = "Error - no ITN objects found", .title = "ITN road network",
                      .prepare = &BuildRoadNameIndex)

}  // namespace quarvel
