#include "merge/existing_set.h"

#include <filesystem>
#include <vector>

#include "engine/conversion.h"
#include "engine/file_list.h"
#include "engine/layers.h"
#include "input/native_path.h"

namespace quarvel {

namespace {

// Every file name a merge into name writes, whatever the product.
std::vector<std::string> SetFileNames(std::string_view name) {
  std::vector<std::string> names;
  for (const ProductDescription& product : Products()) {
    for (std::string_view suffix : OutputSuffixes(product.product)) {
      names.push_back(std::string(name).append(suffix));
    }
  }
  names.push_back(std::string(name).append(kDepartedMembersSuffix));
  return names;
}

}  // namespace

std::optional<std::string> ExistingSetFile(const std::string& directory, std::string_view name) {
  namespace fs = std::filesystem;
  const std::vector<std::string> setFiles = SetFileNames(name);
  std::error_code error;
  // The folder is listed rather than each name tested: on Linux, NAME_TA.MIF is another name
  // than NAME_ta.mif, and MapInfo on Windows would take the one for the other.
  fs::directory_iterator entries(PathOf(directory.empty() ? "." : directory), error);
  for (const fs::directory_iterator end; !error && entries != end; entries.increment(error)) {
    const std::string found = Utf8Of(entries->path().filename());
    for (const std::string& setFile : setFiles) {
      if (SameLayerSetName(found, setFile)) return found;
    }
  }
  return std::nullopt;
}

}  // namespace quarvel
