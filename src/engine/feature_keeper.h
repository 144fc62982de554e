// The hook a run writing several files into one layer set calls for every feature it reads:
// the merge implements it, and alone says which features are written. The run only asks.
#pragma once

#include <cstdint>
#include <string_view>

namespace quarvel {

class Conversion;

class FeatureKeeper {
 public:
  virtual ~FeatureKeeper() = default;
  // Before the first feature of file (its place among the files the merge was made of).
  virtual void FileBegins(Conversion& run, std::uint32_t file) = 0;
  // The feature just read (run.FeatureRecord holds its TOID and version), before anything of
  // it is written: false when it is written nowhere, and counted as a dropped duplicate.
  // Called from several threads at once only for a file that needs no order (NeedsOrder).
  virtual bool Keep(Conversion& run, std::uint32_t file) = 0;
  // After the last feature of the file.
  virtual void FileEnds(Conversion& run) = 0;
  virtual void DepartedMember(std::string_view toid) = 0;
  // True when the features of file must be met in their order, on one core.
  virtual bool NeedsOrder(std::uint32_t file) const = 0;
  // True when every feature is written and judged only after the run, by what it wrote: the
  // merge then tells the characters replaced in the features it keeps.
  virtual bool JudgesLater() const = 0;
};

}  // namespace quarvel
