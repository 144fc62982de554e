// Telling a file's product from its content, for runs where the user did not name it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion.h"

namespace quarvel {

// The product whose recognition row matches line (left-trimmed), if any. Departed member
// and end lines belong to every product and tell none.
std::optional<Product> ProductOfLine(std::string_view line);

// True when line (left-trimmed) closes the feature collection: the end tag anywhere on it, as
// some deliveries close it on the line of their last element.
bool EndsCollection(std::string_view line, const GmlLayout& layout);

// True when line (left-trimmed) starts a departed member: its element name where a feature's
// name stands.
bool StartsDepartedMember(std::string_view line, const GmlLayout& layout);

// The TOID on a departed member's line (left-trimmed): a TOID's width of characters from the
// layout's column, up to a quote among them.
std::string_view DepartedMemberToid(std::string_view line, const GmlLayout& layout);

// The product of the first line of path that tells one, reading no further than that line;
// nothing when no line does. Throws ConversionError when the file cannot be read.
std::optional<Product> DetectProduct(const std::string& path);
std::optional<Product> DetectProduct(std::unique_ptr<ByteSource> source);

// Whether files are of one product, as one layer set must be: product, when given, or else the
// product of the first file that tells one, and the first file whose first feature tells
// another. A file that tells none (departed members only), or cannot be read, goes with any:
// the run reports an unreadable file itself.
struct ProductCheck {
  std::optional<Product> product;
  std::optional<std::string> otherFile;
};
ProductCheck CheckOneProduct(const std::vector<std::string>& files, std::optional<Product> product);

// The first of files of another product than product, or nothing (see CheckOneProduct).
inline std::optional<std::string> FileOfOtherProduct(const std::vector<std::string>& files,
                                                     Product product) {
  return CheckOneProduct(files, product).otherFile;
}

}  // namespace quarvel
