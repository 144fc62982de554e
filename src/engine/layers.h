// The products and their layers, described once: which feature elements a product holds,
// which layer files it writes and in what order, and what feeds each layer. The run, the
// scanner, the batch runner, merging and updating all read these tables, so a new layer is
// its name in Layer and its rows in its product's table, which the product's own folder
// keeps (product_tables.h), beside its translator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gml_layout.h"
#include "engine/product_state.h"
#include "mif/mif_format.h"

namespace quarvel {

enum class Product : std::uint8_t { Topo, Address, ITN };

// Every layer of every product, in the order its product writes its headers.
enum class Layer : std::uint8_t {
  TopographicArea,
  LandformArea,
  TopographicLine,
  TopographicPoint,
  BoundaryLine,
  CartographicText,
  CartographicSymbol,
  AddressPoint,
  RoadLink,
  RoadNode,
  Count
};
inline constexpr std::size_t kLayerCount = static_cast<std::size_t>(Layer::Count);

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
  Product product;
  std::string_view name;       // at its layout's nameStart on its first line
  std::size_t toidStart;       // 1-based position of its TOID's digits on that line
  std::string_view memberEnd;  // the line that ends it
  Translator translate;
};

// The row of a feature element whose first line is "<osgb:NAME fid='osgb...".
constexpr FeatureDescription DescribeFeature(Product product, std::string_view name,
                                             std::string_view memberEnd, Translator translate) {
  return {product, name,
          kMasterMapLayout.nameStart + name.size() + kMasterMapLayout.fidPrefix.size(), memberEnd,
          translate};
}

struct LayerDescription {
  Product product;
  Layer layer;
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
  const GmlLayout* layout;  // the tags and columns of its files
  // Features start on the line after a line with this name at the layout's nameStart (empty: on any
  // line); that line alone tells the product.
  std::string_view memberLine;
  // The file that takes the vertices of rings too long for memory; empty: none.
  std::string_view spillSuffix;
  FileOrder fileOrder;
  std::string_view noObjectsText;  // the result line of a run that found no coordinates
  std::string_view title;          // as a user knows the product
  // Run on each file before its scan; null for a product whose translators need nothing of
  // the file beyond the feature they read.
  FilePreparer prepare;
};

// What a product's table must hold, checked as it is compiled: every row tagged with the
// product, the layers one run of Layer in its order, and each fed by a feature of the table.
constexpr bool RowsHoldTogether(Product product, std::span<const FeatureDescription> features,
                                std::span<const LayerDescription> layers) {
  for (const FeatureDescription& feature : features) {
    if (feature.product != product) return false;
  }
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (layers[i].product != product) return false;
    if (i > 0 && static_cast<std::size_t>(layers[i].layer) !=
                     static_cast<std::size_t>(layers[i - 1].layer) + 1) {
      return false;
    }
    bool fed = false;
    for (const FeatureDescription& feature : features)
      fed = fed || feature.name == layers[i].feature;
    if (!fed) return false;
  }
  return true;
}

// Every product, in the order a line or a layer set is tested against them.
std::span<const ProductDescription> Products();
const ProductDescription& DescriptionOf(Product product);
const LayerDescription& DescriptionOf(Layer layer);

// The files a conversion can hold open, one slot each: a .mif and a .mid per layer, the spill
// file and the departed members list.
enum class OutputSlot : std::size_t { Spill = 2 * kLayerCount, DepartedMembers, Count };
constexpr OutputSlot MifSlot(Layer layer) { return static_cast<OutputSlot>(layer); }
constexpr OutputSlot MidSlot(Layer layer) {
  return static_cast<OutputSlot>(kLayerCount + static_cast<std::size_t>(layer));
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
