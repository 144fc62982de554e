// The layer set an update is applied to: which product's layer files a set name holds, and
// the names of the files around it while an update runs (its new files, the converted
// changes, the commit's list).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layers.h"

namespace quarvel {

// The files a set's commit leaves while its new layer files take the old ones' names; an
// update that finds one finishes that commit before anything else (see RunUpdate).
inline constexpr std::string_view kCommitSuffix = ".commit";
// The name the changes are converted under, beside the set, while an update runs.
inline constexpr std::string_view kChangesSuffix = "~changes";

// A layer's pair of file suffixes.
struct LayerFiles {
  std::string mif;
  std::string mid;
};
std::vector<LayerFiles> LayersOf(Product product);

// The product whose layer files of the set name are all in directory, or nothing.
std::optional<Product> HeldProduct(const std::string& directory, const std::string& name);

// The set that a layer file (NAME_ta.mif, ...) belongs to, when all its layer files are
// there; the window picks a set by one of its files.
struct HeldSet {
  std::string directory;
  std::string name;
  Product product = Product::Topo;
};
std::optional<HeldSet> HeldSetOf(const std::string& layerFile);

// The paths of the set name in directory and of the files an update writes beside it.
class SetPaths {
 public:
  SetPaths(const std::string& directory, const std::string& name);
  std::string Held(const std::string& suffix) const { return heldBase_ + suffix; }
  // A new layer file until the commit gives it its held name.
  std::string Part(const std::string& suffix) const;
  std::string Changes(const std::string& suffix) const { return changesBase_ + suffix; }
  std::string CommitFile() const;

 private:
  std::string heldBase_;
  std::string changesBase_;
};

}  // namespace quarvel
