#include "engine/layers.h"

#include <array>

#include "engine/product_tables.h"

namespace quarvel {

namespace {

// In the order of Product.
const std::array<ProductDescription, 3>& AllProducts() {
  static const std::array products = {TopographyProduct(), AddressProduct(), ItnProduct()};
  return products;
}

// Every layer's row, indexed by Layer.
const std::array<const LayerDescription*, kLayerCount>& AllLayers() {
  static const std::array layers = [] {
    std::array<const LayerDescription*, kLayerCount> byLayer{};
    for (const ProductDescription& product : AllProducts()) {
      for (const LayerDescription& layer : product.layers) {
        byLayer[static_cast<std::size_t>(layer.layer)] = &layer;
      }
    }
    return byLayer;
  }();
  return layers;
}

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

std::span<const ProductDescription> Products() { return AllProducts(); }

const ProductDescription& DescriptionOf(Product product) {
  return AllProducts()[static_cast<std::size_t>(product)];
}

const LayerDescription& DescriptionOf(Layer layer) {
  return *AllLayers()[static_cast<std::size_t>(layer)];
}

std::span<const OutputFileName> OutputFilesOf(Product product) {
  static const std::array<std::vector<OutputFileName>, 3> files = {
      MakeOutputFiles(AllProducts()[0]), MakeOutputFiles(AllProducts()[1]),
      MakeOutputFiles(AllProducts()[2])};
  return files[static_cast<std::size_t>(product)];
}

std::vector<std::string_view> OutputSuffixes(Product product) {
  std::vector<std::string_view> suffixes;
  for (const OutputFileName& file : OutputFilesOf(product)) suffixes.push_back(file.suffix);
  return suffixes;
}

}  // namespace quarvel
