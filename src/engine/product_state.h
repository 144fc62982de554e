// What a product makes of a whole file before its features are scanned, such as an index
// its translators look things up in. The engine holds it for the length of the file without
// knowing what it is; only the product's own code reads it. A part of a file scanned on
// another core reads its whole file's, so it is never changed once made.
#pragma once

#include <memory>

namespace quarvel {

class ProductState {
 public:
  virtual ~ProductState() = default;

 protected:
  ProductState() = default;
  ProductState(const ProductState&) = default;
  ProductState& operator=(const ProductState&) = default;
};

class FeatureContext;
// A product's step before the scan of each file: reads what it needs through the context
// (ReopenInput, EncodeText) and returns what its translators will find in ProductFileState.
using FilePreparer = std::unique_ptr<ProductState> (*)(FeatureContext& context);

}  // namespace quarvel
