/*
 * Holds the product descriptions and works out from each the ordered list of files it writes. Both
 * tables are static, built on first use and kept, so the spans and references handed out stay
 * valid between calls. A Product's value is its index in both tables, so their order must follow
 * the enumeration.
 */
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

std::vector<OutputFileName> MakeOutputFiles(const ProductDescription& product) {
  std::vector<OutputFileName> files;
  auto add = [&](std::size_t place, FileRole role) {
    const LayerDescription& layer = product.layers[place];
    const bool mif = role == FileRole::Mif;
    files.push_back({mif ? MifSlot(LayerPlace(place)) : MidSlot(LayerPlace(place)), role,
                     mif ? layer.MifSuffix() : layer.MidSuffix()});
  };
  const std::size_t layers = product.layers.size();
  // With two layers, AllMifsFirst gives mif 0, mif 1, mid 0, mid 1; otherwise the order is mif 0,
  // mid 0, mif 1, mid 1.
  if (product.fileOrder == FileOrder::AllMifsFirst) {
    for (std::size_t place = 0; place < layers; ++place) add(place, FileRole::Mif);
    for (std::size_t place = 0; place < layers; ++place) add(place, FileRole::Mid);
  } else {
    for (std::size_t place = 0; place < layers; ++place) {
      add(place, FileRole::Mif);
      add(place, FileRole::Mid);
    }
  }
  if (!product.spillSuffix.empty()) {
    // The spill file comes last in either order, and only for a product that names a suffix for
    // it.
    files.push_back({OutputSlot::Spill, FileRole::Spill, std::string(product.spillSuffix)});
  }
  return files;
}

}  // namespace

std::span<const ProductDescription> Products() { return AllProducts(); }

const ProductDescription& DescriptionOf(Product product) {
  return AllProducts()[static_cast<std::size_t>(product)];
}

std::span<const OutputFileName> OutputFilesOf(Product product) {
  static const std::array<std::vector<OutputFileName>, 3> files = {
      MakeOutputFiles(AllProducts()[0]), MakeOutputFiles(AllProducts()[1]),
      MakeOutputFiles(AllProducts()[2])};
  return files[static_cast<std::size_t>(product)];
}

std::vector<std::string_view> OutputSuffixes(Product product) {
  std::vector<std::string_view> suffixes;
  // These are views of the static table's entries, not copies.
  for (const OutputFileName& file : OutputFilesOf(product)) suffixes.push_back(file.suffix);
  return suffixes;
}

}  // namespace quarvel
