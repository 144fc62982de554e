/*
 * Recognises a complete set of layer files on disk and builds the paths that belong to one.
 * HeldProduct tests a base name against each product's suffix pairs; HeldSetOf works back from a
 * single .mif name to a set name, which HeldProduct must then confirm. No result is kept, so every
 * call looks at the disk again.
 */
#include "update/held_set.h"

#include <filesystem>
#include <system_error>

#include "engine/conversion.h"
#include "engine/output_paths.h"
#include "input/native_path.h"

namespace quarvel {

namespace fs = std::filesystem;

std::vector<LayerFiles> LayersOf(Product product) {
  std::vector<LayerFiles> layers;
  for (const LayerDescription& layer : DescriptionOf(product).layers) {
    layers.push_back({layer.MifSuffix(), layer.MidSuffix()});
  }
  return layers;
}

std::optional<Product> HeldProduct(const std::string& directory, const std::string& name) {
  const std::string base = DirectoryPrefix(directory) + name;
  for (const ProductDescription& description : Products()) {
    const Product product = description.product;
    bool all = true;
    for (const LayerFiles& layer : LayersOf(product)) {
      std::error_code ignored;
      // With the error_code overload, a path that cannot be examined counts as missing instead of
      // throwing.
      all = all && fs::is_regular_file(PathOf(base + layer.mif), ignored) &&
            fs::is_regular_file(PathOf(base + layer.mid), ignored);
    }
    if (all) return product;
  }
  return std::nullopt;
}

std::optional<HeldSet> HeldSetOf(const std::string& layerFile) {
  const std::string name = FileNamePart(layerFile);
  const std::string directory = layerFile.substr(0, layerFile.size() - name.size());
  for (const ProductDescription& description : Products()) {
    const Product product = description.product;
    for (const LayerFiles& layer : LayersOf(product)) {
      // The name must be longer than the suffix, so a set name is never empty.
      if (name.size() <= layer.mif.size() || !name.ends_with(layer.mif)) continue;
      const std::string setName = name.substr(0, name.size() - layer.mif.size());
      // A matching suffix is not enough: the whole set must be there, and for this same product.
      if (HeldProduct(directory.empty() ? "." : directory, setName) == product) {
        return HeldSet{directory.empty() ? "." : directory, setName, product};
      }
    }
  }
  return std::nullopt;
}

// changesBase_ is built from heldBase_, so the class must declare heldBase_ first.
SetPaths::SetPaths(const std::string& directory, const std::string& name)
    : heldBase_(DirectoryPrefix(directory) + name),
      changesBase_(heldBase_ + std::string(kChangesSuffix)) {}

std::string SetPaths::Part(const std::string& suffix) const {
  return heldBase_ + suffix + std::string(kUnfinishedSuffix);
}

std::string SetPaths::CommitFile() const { return heldBase_ + std::string(kCommitSuffix); }

}  // namespace quarvel
