// The Topography product as the engine reads it: its feature elements with their member end
// tags and translators, and its layers with their files and header writers. A new layer is
// its row here, its feature's row if that is new, and its translator's file.
#include <array>

#include "engine/product_tables.h"
#include "topography/topography_translators.h"

namespace quarvel {

namespace {

constexpr const GmlLayout& kGml = kMasterMapLayout;

// At most one name matches a line, so their order is only that of the tests.
constexpr std::array kFeatures = {
    DescribeFeature(Product::Topo, "TopographicArea", kGml.topographicMemberEnd,
                    &TranslateTopographicArea),
    DescribeFeature(Product::Topo, "TopographicPoint", kGml.topographicMemberEnd,
                    &TranslateTopographicPoint),
    DescribeFeature(Product::Topo, "TopographicLine", kGml.topographicMemberEnd,
                    &TranslateTopographicLine),
    DescribeFeature(Product::Topo, "BoundaryLine", kGml.boundaryMemberEnd, &TranslateBoundaryLine),
    DescribeFeature(Product::Topo, "CartographicText", kGml.cartographicMemberEnd,
                    &TranslateCartographicText),
    DescribeFeature(Product::Topo, "CartographicSymbol", kGml.cartographicMemberEnd,
                    &TranslateCartographicSymbol),
};

// In the order of Layer, which is the order the headers are written in.
constexpr std::array kLayers = {
    LayerDescription{Product::Topo, Layer::TopographicArea, "_ta", MifObject::Region,
                     "TopographicArea", &WriteTopographicAreaHeader},
    // Areas whose descriptive group is "Landform".
    LayerDescription{Product::Topo, Layer::LandformArea, "_tf", MifObject::Region,
                     "TopographicArea", &WriteLandformAreaHeader},
    LayerDescription{Product::Topo, Layer::TopographicLine, "_tl", MifObject::Pline,
                     "TopographicLine", &WriteTopographicLineHeader},
    LayerDescription{Product::Topo, Layer::TopographicPoint, "_tp", MifObject::Point,
                     "TopographicPoint", &WriteTopographicPointHeader},
    LayerDescription{Product::Topo, Layer::BoundaryLine, "_bl", MifObject::Pline, "BoundaryLine",
                     &WriteBoundaryLineHeader},
    LayerDescription{Product::Topo, Layer::CartographicText, "_ct", MifObject::Text,
                     "CartographicText", &WriteCartographicTextHeader},
    LayerDescription{Product::Topo, Layer::CartographicSymbol, "_cs", MifObject::Point,
                     "CartographicSymbol", &WriteCartographicSymbolHeader},
};
static_assert(RowsHoldTogether(Product::Topo, kFeatures, kLayers));

constexpr ProductDescription kTopography{Product::Topo,
                                         kFeatures,
                                         kLayers,
                                         &kMasterMapLayout,
                                         {},
                                         ".tmp",
                                         FileOrder::AllMifsFirst,
                                         "Error - no topographic objects found",
                                         "Topography layer",
                                         nullptr};

}  // namespace

const ProductDescription& TopographyProduct() { return kTopography; }

}  // namespace quarvel
