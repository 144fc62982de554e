// The Address Layer as the engine reads it: its one feature element and its one layer.
#include <array>

#include "address_itn/address_itn_translators.h"
#include "address_itn/road_name_index.h"
#include "engine/product_tables.h"

namespace quarvel {

namespace {

constexpr std::array kFeatures = {
    DescribeFeature(Product::Address, "AddressPoint", kMasterMapLayout.addressPointMemberEnd,
                    &TranslateAddressPoint),
};

constexpr std::array kLayers = {
    LayerDescription{Product::Address, Layer::AddressPoint, "_ad", MifObject::Point, "AddressPoint",
                     &WriteAddressPointHeader},
};
static_assert(RowsHoldTogether(Product::Address, kFeatures, kLayers));

constexpr ProductDescription kAddress{Product::Address,
                                      kFeatures,
                                      kLayers,
                                      &kMasterMapLayout,
                                      {},
                                      {},
                                      FileOrder::PairByPair,
                                      "Error - no address objects found",
                                      "Address Layer",
                                      &BuildRoadNameIndex};

}  // namespace

const ProductDescription& AddressProduct() { return kAddress; }

}  // namespace quarvel
