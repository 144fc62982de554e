// The two ways a batch's files are merged into one layer set (parallel/batch_run's
// BatchMerge): judged as they are converted against the index of a survey of the whole
// delivery, or in one pass without a survey, each file noted once converted and appended
// once the next is noted.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/departed_list.h"
#include "merge/feature_keepers.h"
#include "merge/feature_ledger.h"
#include "merge/merge_index.h"
#include "merge/merged_set.h"
#include "parallel/batch_run.h"

namespace quarvel {

// What names and lists a merged set: its name in the output directory, the files' product,
// and whether it lists the departed members.
struct MergedSetOptions {
  std::string name;
  Product product = Product::Topo;
  bool departedMembers = false;
};

// What both ways share: the set, made in the output directory, appended to file by file,
// listed and named at the end.
class SetWritingMerge : public BatchMerge {
 public:
  explicit SetWritingMerge(MergedSetOptions options) : options_(std::move(options)) {}
  void Begin(const std::string& directory) override;
  std::size_t Appended() const override { return appended_; }
  void Remove() noexcept override;

 protected:
  // Appends file index without the ranges of skip, and counts it in.
  void Append(std::size_t index, const ConvertedFile& file, const SkipLists& skip = {});
  std::int64_t FinishListing(const DepartedList& departed);
  const MergedSetOptions& Options() const { return options_; }

 private:
  MergedSetOptions options_;
  std::optional<MergedSet> set_;
  std::size_t appended_ = 0;
};

class JudgedMerge final : public SetWritingMerge {
 public:
  JudgedMerge(MergedSetOptions options, std::size_t files, const MergeIndex& index,
              const DepartedList& departed);
  FeatureKeeper* KeeperFor(std::size_t index) override;
  bool Take(std::size_t index, const ConvertedFile& file) override;
  bool Complete() override { return true; }
  std::int64_t Finish() override { return FinishListing(departed_); }
  bool Provisional() const override { return false; }
  std::size_t FilesAhead() const override { return 1; }

 private:
  const MergeIndex& index_;
  const DepartedList& departed_;
  std::vector<std::unique_ptr<IndexKeeper>> keepers_;  // by file, each set by one worker
};

// Every file is converted whole, its occurrences noted in file order, and appended without
// those dropped once the next file is noted. What one pass cannot settle (a failed file, or
// an occurrence already appended that a later file outranks) gives up.
class OnePassMerge final : public SetWritingMerge {
 public:
  OnePassMerge(MergedSetOptions options, std::size_t files);
  FeatureKeeper* KeeperFor(std::size_t index) override;
  bool Take(std::size_t index, const ConvertedFile& file) override;
  bool Complete() override;
  std::int64_t Finish() override { return FinishListing(departed_); }
  bool Provisional() const override { return true; }
  // A file's outputs are held until the next file is noted, and two more sets let the workers
  // run on while the appending falls behind for a file or two.
  std::size_t FilesAhead() const override { return 4; }

 private:
  struct Notes {
    std::unique_ptr<FeatureLedger> ledger;
    std::unique_ptr<LedgerKeeper> keeper;
    ConvertedFile file;
  };
  // The TOIDs the file noted last met again: as the next file is noted, they become those of
  // the file before it.
  void ShiftRepeats();
  bool AppendJudged(std::size_t index);
  // What the merge leaves out of a file noted with the one after it, taken off its counts.
  SkipLists LeftOut(std::size_t index);

  std::vector<Notes> notes_;  // by file, each set by one worker
  std::mutex spareMutex_;
  std::vector<std::unique_ptr<FeatureLedger>> spareLedgers_;  // reused from file to file
  // The occurrences noted so far, and the departed members.
  MergeIndex index_;
  DepartedList departed_;
  // Sorted: the TOIDs that the file noted last, and the one before it, met again (the only
  // occurrences of those files that need judging against the table).
  std::vector<std::uint64_t> repeatedInLast_;
  std::vector<std::uint64_t> repeatedInPrevious_;
};

}  // namespace quarvel
