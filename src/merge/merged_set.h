// The one layer set of a merge written by a batch: each file's layer set, without the byte
// ranges of the features the merge leaves out, is appended in file order (a .mif without its
// header after the first file's), under temporary names that the set's files take when it is
// complete.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion.h"
#include "engine/departed_list.h"
#include "mif/output_file.h"

namespace quarvel {

struct ByteRange {
  std::uint64_t start;
  std::uint64_t end;
};
// By output file, the byte ranges of a file's layer set left out, in order.
using SkipLists = std::vector<std::vector<ByteRange>>;

class MergedSet {
 public:
  // Read from a staged file at once: its header (a few hundred bytes) and its short runs.
  static constexpr std::size_t kWindowBytes = std::size_t{1} << 20;

  MergedSet(std::string base, Product product);

  // A layer set on disk (stagedBase followed by each file's suffix). The kept runs are copied
  // file to file by the system where it can: a chunk staged on disk does not pass through
  // this process again.
  void Append(const std::string& stagedBase, const SkipLists& skip = {});
  // The same for layer files written in memory, one block per file.
  void Append(const std::vector<TextBlock>& blocks, const SkipLists& skip = {});
  // Lists departed (when given) and gives the set's files their names.
  void Finish(const DepartedList* departed);
  void Remove() noexcept;

 private:
  void Open();
  bool Spill(std::size_t i) const;
  bool SkipsHeader(std::size_t i) const;
  std::string Unfinished(std::string_view suffix) const;
  void Give(std::string_view suffix);
  void CopyStaged(const std::string& from, OutputFile& to, bool skipHeader,
                  std::span<const ByteRange> skip);

  std::string base_;
  std::span<const OutputFileName> files_;
  std::vector<std::unique_ptr<OutputFile>> open_;  // files_, once the first file is appended
  std::unique_ptr<char[]> window_;  // kWindowBytes of a staged file, made at its first append
  std::vector<std::string_view> gathered_;  // runs in window_ not yet written
  bool appended_ = false;
};

}  // namespace quarvel
