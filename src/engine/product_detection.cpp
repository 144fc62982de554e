/*
 * Holds each file's detected product against a running answer, which starts as the caller's
 * product or else is set by the first file that tells one, and stops at the first mismatch.
 */
#include "engine/product_detection.h"

#include <exception>

namespace quarvel {

ProductCheck CheckOneProduct(const std::vector<std::string>& files,
                             std::optional<Product> product) {
  ProductCheck check{product, std::nullopt};
  for (const std::string& file : files) {
    std::optional<Product> own;
    try {
      own = DetectProduct(file);
    } catch (const std::exception&) {
      continue;
    }
    if (!own) continue;
    if (check.product && *own != *check.product) {
      check.otherFile = file;
      return check;
    }
    check.product = own;
  }
  return check;
}

}  // namespace quarvel
