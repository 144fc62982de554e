// The products and their layers, described once: which feature elements a product holds,
// which layer files it writes and in what order, and what feeds each layer. The run, the
// scanner, the batch runner, merging and updating all read these tables; each product's own
// folder keeps its rows (product_tables.h), beside its translators, so a new layer is its
// translator's file and its row there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/gml_layout.h"
#include "engine/product_state.h"
#include "mif/mif_format.h"

namespace quarvel {

enum class Product : std::uint8_t { Topo, Address, ITN };

// A layer's place in its product's table, which numbers its file slots. A product's folder
// names the places with an enum of its own, made from the same rows as the table, and hands
// its values here.
struct LayerPlace {
  template <class ProductLayer>
  requires std::is_enum_v<ProductLayer>
  constexpr LayerPlace(ProductLayer layer) : index(static_cast<std::size_t>(layer)) {}
  constexpr explicit LayerPlace(std::size_t place) : index(place) {}
  std::size_t index;
};
// The most layers one product may have: each has a pair of file slots in every conversion.
inline constexpr std::size_t kMaxProductLayers = 8;

class FeatureContext;
class OutputFile;
struct FeatureDescription;
// Reads the feature whose first line is the context's current line, up to its member end, and
// writes its object and row.
using Translator = void (*)(FeatureContext& context, const FeatureDescription& feature);
// Writes a layer's .mif header; charset as MIF names it.
using HeaderWriter = void (*)(OutputFile& mif, std::string_view charset);

// A feature element the scanner recognises on its first line.
struct FeatureDescription {
  std::string_view name;       // at its layout's nameStart on its first line
  std::size_t toidStart;       // 1-based position of its TOID's digits on that line
  std::string_view memberEnd;  // the line that ends it
  Translator translate;
};

// The row of a feature element whose first line is "<osgb:NAME fid='osgb...".
constexpr FeatureDescription DescribeFeature(std::string_view name, std::string_view memberEnd,
                                             Translator translate) {
  return {name, kMasterMapLayout.nameStart + name.size() + kMasterMapLayout.fidPrefix.size(),
          memberEnd, translate};
}

struct LayerDescription {
  std::string_view suffix;   // of its files, before ".mif" and ".mid"
  MifObject object;          // of its features ("none" stands in for any)
  std::string_view feature;  // the feature element that feeds it
  HeaderWriter writeHeader;

  std::string MifSuffix() const { return std::string(suffix) + ".mif"; }
  std::string MidSuffix() const { return std::string(suffix) + ".mid"; }
};

// Where a product's .mid files stand among its files: after all its .mif files, or each
// after its own .mif.
enum class FileOrder : std::uint8_t { AllMifsFirst, PairByPair };

struct ProductDescription {
  Product product;
  std::span<const FeatureDescription> features;  // tested in this order on a line
  std::span<const LayerDescription> layers;
  const GmlLayout* layout = &kMasterMapLayout;  // the tags and columns of its files
  // Features start on the line after a line with this name at the layout's nameStart (empty: on any
  // line); that line alone tells the product.
  std::string_view memberLine = {};
  // The file that takes the vertices of rings too long for memory; empty: none.
  std::string_view spillSuffix = {};
  FileOrder fileOrder = FileOrder::PairByPair;
  std::string_view noObjectsText;  // the result line of a run that found no coordinates
  std::string_view title;          // as a user knows the product
  // Run on each file before its scan; null for a product whose translators need nothing of
  // the file beyond the feature they read.
  FilePreparer prepare = nullptr;
};

// What a product's table must hold, checked as it is compiled: no more layers than a
// conversion has slots for, and each fed by a feature of the table.
constexpr bool RowsHoldTogether(std::span<const FeatureDescription> features,
                                std::span<const LayerDescription> layers) {
  if (layers.size() > kMaxProductLayers) return false;
  for (const LayerDescription& layer : layers) {
    bool fed = false;
    for (const FeatureDescription& feature : features) fed = fed || feature.name == layer.feature;
    if (!fed) return false;
  }
  return true;
}

// Every product, in the order a line or a layer set is tested against them.
std::span<const ProductDescription> Products();
const ProductDescription& DescriptionOf(Product product);

// The files a conversion can hold open, one slot each: a .mif and a .mid per layer of its
// product, the spill file and the departed members list.
enum class OutputSlot : std::size_t { Spill = 2 * kMaxProductLayers, DepartedMembers, Count };
constexpr OutputSlot MifSlot(LayerPlace layer) { return static_cast<OutputSlot>(layer.index); }
constexpr OutputSlot MidSlot(LayerPlace layer) {
  return static_cast<OutputSlot>(kMaxProductLayers + layer.index);
}

enum class FileRole : std::uint8_t { Mif, Mid, Spill };

struct OutputFileName {
  OutputSlot slot;
  FileRole role;
  std::string suffix;  // "_ta.mif", ..., ".tmp"
};

// A product's output files in creation order; they are closed in the same order.
std::span<const OutputFileName> OutputFilesOf(Product product);

// The suffixes of a product's output files ("_ta.mif", ..., ".tmp"), in creation order.
std::vector<std::string_view> OutputSuffixes(Product product);

}  // namespace quarvel
