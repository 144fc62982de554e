// The ITN road network as the engine reads it: road nodes and road links, each member on the
// line after its networkMember line, each to its own layer.
#include <array>

#include "address_itn/address_itn_translators.h"
#include "address_itn/road_name_index.h"
#include "engine/product_tables.h"

namespace quarvel {

namespace {

constexpr const GmlLayout& kGml = kMasterMapLayout;

constexpr std::array kFeatures = {
    DescribeFeature(Product::ITN, "RoadNode", kGml.networkMemberEnd, &TranslateRoadNode),
    DescribeFeature(Product::ITN, "RoadLink", kGml.networkMemberEnd, &TranslateRoadLink),
};

// In the order of Layer, which is the order the files are written in.
constexpr std::array kLayers = {
    LayerDescription{Product::ITN, Layer::RoadLink, "_itnrl", MifObject::Pline, "RoadLink",
                     &WriteRoadLinkHeader},
    LayerDescription{Product::ITN, Layer::RoadNode, "_itnrn", MifObject::Point, "RoadNode",
                     &WriteRoadNodeHeader},
};
static_assert(RowsHoldTogether(Product::ITN, kFeatures, kLayers));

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
