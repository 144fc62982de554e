// The merge's answers to a run's FeatureKeeper hook: judged against an index of the whole
// delivery as each feature is read, or every feature written and noted in a ledger, to be
// judged once the files around it are noted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/conversion.h"
#include "engine/feature_keeper.h"
#include "merge/feature_ledger.h"
#include "merge/merge_index.h"

namespace quarvel {

class IndexKeeper final : public FeatureKeeper {
 public:
  explicit IndexKeeper(const MergeIndex& index) : index_(index) {}
  void FileBegins(Conversion& run, std::uint32_t file) override;
  bool Keep(Conversion& run, std::uint32_t file) override;
  void FileEnds(Conversion&) override {}
  void DepartedMember(std::string_view) override {}
  bool NeedsOrder(std::uint32_t file) const override { return index_.NeedsOrder(file); }
  bool JudgesLater() const override { return false; }

 private:
  const MergeIndex& index_;
  // TOIDs of the current file kept where the file holds several at their best version.
  std::unordered_set<std::string> keptInFile_;
};

class LedgerKeeper final : public FeatureKeeper {
 public:
  explicit LedgerKeeper(FeatureLedger& ledger) : ledger_(ledger) {}
  void FileBegins(Conversion&, std::uint32_t) override { open_ = false; }
  bool Keep(Conversion& run, std::uint32_t file) override;
  void FileEnds(Conversion& run) override { Close(run); }
  void DepartedMember(std::string_view toid) override { ledger_.departed.emplace_back(toid); }
  // The ledger notes the features in the order they are written.
  bool NeedsOrder(std::uint32_t) const override { return true; }
  bool JudgesLater() const override { return true; }

 private:
  // Ends the last feature noted: what it wrote, up to now. False when none was open.
  bool Close(Conversion& run);

  FeatureLedger& ledger_;
  // The output files a feature's runs are noted in (all but the spill file), by their place in
  // OutputFilesOf: looked up once a file, since every feature ends by reading their sizes.
  std::vector<std::pair<std::uint32_t, const OutputFile*>> outputs_;
  // The size of every output file and the counts when the feature open began to write, or
  // the last one ended; whether one is open.
  std::vector<std::uint64_t> sizes_;
  RunCounters counts_;
  bool open_ = false;
};

}  // namespace quarvel
