// The road name index of an ITN file: the names its road links take from the Road features
// that list them, made once per file before the scan and read by the RoadLink translator.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/feature_context.h"
#include "engine/product_state.h"

namespace quarvel {

class RoadNameIndex final : public ProductState {
 public:
  // The name of the road that references the link toid; empty when none does.
  std::string_view FindRoadName(std::string_view toid) const {
    const auto found = names_.find(toid);
    return found == names_.end() ? std::string_view{} : std::string_view(found->second);
  }
  // A later road's name replaces an earlier one's for the same link.
  void Name(std::string_view toid, const std::string& name) {
    names_.insert_or_assign(std::string(toid), name);
  }
  std::size_t LinksNamed() const { return names_.size(); }

 private:
  // Looked up with the TOID's text as it stands in the record, without building a key string.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  // TOID of a referenced link -> name of the last road that references it.
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> names_;
};

// Reads the current file anew (context.ReopenInput) and indexes every road's name by the
// links it references, the names converted as the file's other text is (context.EncodeText).
// The ITN product's step before the scan.
std::unique_ptr<ProductState> BuildRoadNameIndex(FeatureContext& context);

// The name the current file's index gives the link toid; empty when none does.
inline std::string_view FindRoadName(const FeatureContext& context, std::string_view toid) {
  return static_cast<const RoadNameIndex&>(*context.ProductFileState).FindRoadName(toid);
}

}  // namespace quarvel
