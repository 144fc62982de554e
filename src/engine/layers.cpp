#include "engine/layers.h"

#include <array>

#include "engine/conversion.h"

namespace quarvel {

namespace {

constexpr const GmlLayout& kGml = kMasterMapLayout;

// A TOID's digits follow the element name and the fid prefix on the feature's first line.
constexpr FeatureDescription Feature(Product product, std::string_view name,
                                     std::string_view memberEnd, Translator translate) {
  return {product, name, kGml.nameStart + name.size() + kGml.fidPrefix.size(), memberEnd,
          translate};
}

// A product's rows stand together. At most one name matches a line, so their order is only
// that of the tests.
constexpr std::array kFeatures = {
    Feature(Product::Topo, "TopographicArea", kGml.topographicMemberEnd,
            &Conversion::TranslateTopographicArea),
    Feature(Product::Topo, "TopographicPoint", kGml.topographicMemberEnd,
            &Conversion::TranslateTopographicPoint),
    Feature(Product::Topo, "TopographicLine", kGml.topographicMemberEnd,
            &Conversion::TranslateTopographicLine),
    Feature(Product::Topo, "BoundaryLine", kGml.boundaryMemberEnd,
            &Conversion::TranslateBoundaryLine),
    Feature(Product::Topo, "CartographicText", kGml.cartographicMemberEnd,
            &Conversion::TranslateCartographicText),
    Feature(Product::Topo, "CartographicSymbol", kGml.cartographicMemberEnd,
            &Conversion::TranslateCartographicSymbol),
    Feature(Product::Address, "AddressPoint", kGml.addressPointMemberEnd,
            &Conversion::TranslateAddressPoint),
    Feature(Product::ITN, "RoadNode", kGml.networkMemberEnd, &Conversion::TranslateRoadNode),
    Feature(Product::ITN, "RoadLink", kGml.networkMemberEnd, &Conversion::TranslateRoadLink),
};

// In the order of Layer.
constexpr std::array kLayers = {
    LayerDescription{Product::Topo, Layer::TopographicArea, "_ta", MifObject::Region,
                     "TopographicArea", &Conversion::WriteTopographicAreaHeader},
    // Areas whose descriptive group is "Landform".
    LayerDescription{Product::Topo, Layer::LandformArea, "_tf", MifObject::Region,
                     "TopographicArea", &Conversion::WriteLandformAreaHeader},
    LayerDescription{Product::Topo, Layer::TopographicLine, "_tl", MifObject::Pline,
                     "TopographicLine", &Conversion::WriteTopographicLineHeader},
    LayerDescription{Product::Topo, Layer::TopographicPoint, "_tp", MifObject::Point,
                     "TopographicPoint", &Conversion::WriteTopographicPointHeader},
    LayerDescription{Product::Topo, Layer::BoundaryLine, "_bl", MifObject::Pline, "BoundaryLine",
                     &Conversion::WriteBoundaryLineHeader},
    LayerDescription{Product::Topo, Layer::CartographicText, "_ct", MifObject::Text,
                     "CartographicText", &Conversion::WriteCartographicTextHeader},
    LayerDescription{Product::Topo, Layer::CartographicSymbol, "_cs", MifObject::Point,
                     "CartographicSymbol", &Conversion::WriteCartographicSymbolHeader},
    LayerDescription{Product::Address, Layer::AddressPoint, "_ad", MifObject::Point, "AddressPoint",
                     &Conversion::WriteAddressPointHeader},
    LayerDescription{Product::ITN, Layer::RoadLink, "_itnrl", MifObject::Pline, "RoadLink",
                     &Conversion::WriteRoadLinkHeader},
    LayerDescription{Product::ITN, Layer::RoadNode, "_itnrn", MifObject::Point, "RoadNode",
                     &Conversion::WriteRoadNodeHeader},
};
static_assert(kLayers.size() == kLayerCount);

constexpr bool LayersInEnumOrder() {
  for (std::size_t i = 0; i < kLayers.size(); ++i) {
    if (static_cast<std::size_t>(kLayers[i].layer) != i) return false;
  }
  return true;
}
static_assert(LayersInEnumOrder(), "kLayers is indexed by Layer");

// The rows of one product: the run of rows tagged with it.
template <typename Row, std::size_t N>
constexpr std::span<const Row> RowsOf(const std::array<Row, N>& rows, Product product) {
  std::size_t first = 0;
  while (first < N && rows[first].product != product) ++first;
  std::size_t end = first;
  while (end < N && rows[end].product == product) ++end;
  return std::span<const Row>(rows).subspan(first, end - first);
}

// In the order of Product.
constexpr std::array kProducts = {
    ProductDescription{Product::Topo,
                       RowsOf(kFeatures, Product::Topo),
                       RowsOf(kLayers, Product::Topo),
                       &kGml,
                       {},
                       ".tmp",
                       FileOrder::AllMifsFirst,
                       "Error - no topographic objects found",
                       "Topography layer"},
    ProductDescription{Product::Address,
                       RowsOf(kFeatures, Product::Address),
                       RowsOf(kLayers, Product::Address),
                       &kGml,
                       {},
                       {},
                       FileOrder::PairByPair,
                       "Error - no address objects found",
                       "Address Layer"},
    ProductDescription{Product::ITN,
                       RowsOf(kFeatures, Product::ITN),
                       RowsOf(kLayers, Product::ITN),
                       &kGml,
                       "networkMember",
                       {},
                       FileOrder::PairByPair,
                       "Error - no ITN objects found",
                       "ITN road network"},
};

constexpr bool ProductsTileTheTables() {
  std::size_t features = 0;
  std::size_t layers = 0;
  for (std::size_t i = 0; i < kProducts.size(); ++i) {
    if (static_cast<std::size_t>(kProducts[i].product) != i) return false;
    if (kProducts[i].features.data() != kFeatures.data() + features) return false;
    if (kProducts[i].layers.data() != kLayers.data() + layers) return false;
    features += kProducts[i].features.size();
    layers += kProducts[i].layers.size();
  }
  return features == kFeatures.size() && layers == kLayers.size();
}
static_assert(ProductsTileTheTables(), "a product's rows stand together, products in order");

constexpr bool EveryLayerIsFedByAFeatureOfItsProduct() {
  for (const LayerDescription& layer : kLayers) {
    bool fed = false;
    for (const FeatureDescription& feature : kFeatures) {
      fed = fed || (feature.product == layer.product && feature.name == layer.feature);
    }
    if (!fed) return false;
  }
  return true;
}
static_assert(EveryLayerIsFedByAFeatureOfItsProduct());

std::vector<OutputFileName> MakeOutputFiles(const ProductDescription& product) {
  std::vector<OutputFileName> files;
  auto add = [&](const LayerDescription& layer, FileRole role) {
    const bool mif = role == FileRole::Mif;
    files.push_back({mif ? MifSlot(layer.layer) : MidSlot(layer.layer), role,
                     mif ? layer.MifSuffix() : layer.MidSuffix()});
  };
  if (product.fileOrder == FileOrder::AllMifsFirst) {
    for (const LayerDescription& layer : product.layers) add(layer, FileRole::Mif);
    for (const LayerDescription& layer : product.layers) add(layer, FileRole::Mid);
  } else {
    for (const LayerDescription& layer : product.layers) {
      add(layer, FileRole::Mif);
      add(layer, FileRole::Mid);
    }
  }
  if (!product.spillSuffix.empty()) {
    files.push_back({OutputSlot::Spill, FileRole::Spill, std::string(product.spillSuffix)});
  }
  return files;
}

}  // namespace

std::span<const ProductDescription> Products() { return kProducts; }

const ProductDescription& DescriptionOf(Product product) {
  return kProducts[static_cast<std::size_t>(product)];
}

const LayerDescription& DescriptionOf(Layer layer) {
  return kLayers[static_cast<std::size_t>(layer)];
}

std::span<const OutputFileName> OutputFilesOf(Product product) {
  static const std::array<std::vector<OutputFileName>, kProducts.size()> files = {
      MakeOutputFiles(kProducts[0]), MakeOutputFiles(kProducts[1]), MakeOutputFiles(kProducts[2])};
  return files[static_cast<std::size_t>(product)];
}

std::vector<std::string_view> OutputSuffixes(Product product) {
  std::vector<std::string_view> suffixes;
  for (const OutputFileName& file : OutputFilesOf(product)) suffixes.push_back(file.suffix);
  return suffixes;
}

}  // namespace quarvel
