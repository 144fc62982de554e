// Each product's description, rows and all, as its own folder states it: the engine reads
// the products through these and never names a translator. Each is a constant table made
// when the program is compiled, so no order of starting up matters.
#pragma once

#include "engine/layers.h"

namespace quarvel {

const ProductDescription& TopographyProduct();  // topography/topography_table.cpp
const ProductDescription& AddressProduct();     // address_itn/address_table.cpp
const ProductDescription& ItnProduct();         // address_itn/itn_table.cpp

}  // namespace quarvel
