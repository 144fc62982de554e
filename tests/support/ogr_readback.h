// Reading output files back through GDAL's ogrinfo, the reader behind most GIS tools: what it
// reports is what users get from our MIF/MID pairs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quarvel::test {

struct OgrReport {
  int status = -1;
  std::string text;  // standard output and standard error together

  // "Feature Count: N" as reported, or -1.
  std::int64_t FeatureCount() const;
  // Number of features actually listed.
  std::int64_t ListedFeatures() const;
  // True when GDAL printed an error or a warning anywhere.
  bool HasComplaint() const;
  // The value of field for every listed feature, in order ("" when GDAL shows none).
  std::vector<std::string> FieldValues(const std::string& field) const;
};

// Runs "ogrinfo -al -ro" on mif.
OgrReport ReadBackWithOgr(const std::filesystem::path& mif);

}  // namespace quarvel::test
