// What a file converted for a merge in one pass wrote for each feature: the batch notes the
// TOIDs and versions in file order, judges each occurrence once the files around it are
// noted, and appends the file's layer files without the bytes of the occurrences it drops.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "merge/ledger_list.h"

namespace quarvel {

// 24 bytes: every page of notes is a page first written here, dearer on this kind of machine
// than the notes it holds, so what a feature added to the counters takes no room of its own
// when it is one object and no replaced character (most features), and is kept apart
// otherwise (FeatureLedger::SetCounts).
struct LedgerFeature {
  std::uint64_t key = 0;  // MergeIndex::NumericKey of the TOID; 0: otherToids[other]
  std::int32_t version = 0;
  std::uint32_t firstPiece = 0;  // its pieces are pieces[firstPiece, next feature's)
  std::uint32_t other = 0;
  // kFirstMet, set as the batch notes it: no file before met its TOID. The low bits: the
  // counter of kFeatureCounters its one object added to, kNoCounts, or kCountsApart with the
  // place of its counts in FeatureLedger::apartCounts above them.
  std::uint32_t state = kNoCounts;

  static constexpr std::uint32_t kFirstMet = 0x80000000U;
  static constexpr std::uint32_t kNoCounts = 5;
  static constexpr std::uint32_t kCountsApart = 6;
  static constexpr std::uint32_t kKindBits = 3;
  static constexpr std::uint32_t kKindMask = (1U << kKindBits) - 1;

  bool FirstMet() const { return (state & kFirstMet) != 0; }
};
static_assert(sizeof(LedgerFeature) == 24);

// A run of bytes one feature wrote to one output file (by its place in OutputFilesOf). A
// feature's runs in a file follow the runs of the features before it, from where the file
// stood when the first feature began (FeatureLedger::starts), so a run's length says where
// it is; a longer run than a piece holds (16 MB, seldom met) is noted as several pieces. Four
// bytes, the file in the top eight bits: see LedgerFeature on the cost of the notes' pages.
class LedgerPiece {
 public:
  static constexpr unsigned kByteBits = 24;
  static constexpr std::uint32_t kMaxBytes = (std::uint32_t{1} << kByteBits) - 1;
  static constexpr std::uint32_t kMaxFiles = std::uint32_t{1} << (32 - kByteBits);

  LedgerPiece(std::uint32_t file, std::uint32_t bytes) : packed_(file << kByteBits | bytes) {}
  std::uint32_t File() const { return packed_ >> kByteBits; }
  std::uint32_t Bytes() const { return packed_ & kMaxBytes; }

 private:
  std::uint32_t packed_;
};

struct FeatureLedger {
  LedgerList<LedgerFeature> features;      // in file order
  LedgerList<LedgerPiece> pieces;          // by feature, then by file
  std::vector<std::uint64_t> starts;       // by output file: its size as the first feature began
  std::vector<std::string> otherToids;     // TOIDs without a numeric key
  std::vector<std::string> departed;       // departed members' TOIDs, in file order
  std::vector<FeatureCounts> apartCounts;  // of the features that need them, in file order

  void SetCounts(LedgerFeature& feature, const FeatureCounts& counts) {
    std::uint32_t kind = LedgerFeature::kNoCounts;
    for (std::uint32_t i = 0; i < counts.size(); ++i) {
      if (counts[i] == 0) continue;
      // A file merged in one pass holds far fewer than 2^28 features.
      if (kind != LedgerFeature::kNoCounts || counts[i] != 1 || i >= LedgerFeature::kNoCounts) {
        kind = LedgerFeature::kCountsApart |
               static_cast<std::uint32_t>(apartCounts.size() << LedgerFeature::kKindBits);
        apartCounts.push_back(counts);
        break;
      }
      kind = i;
    }
    feature.state = (feature.state & LedgerFeature::kFirstMet) | kind;
  }
  FeatureCounts CountsOf(const LedgerFeature& feature) const {
    const std::uint32_t kind = feature.state & LedgerFeature::kKindMask;
    if (kind == LedgerFeature::kCountsApart) {
      return apartCounts[(feature.state & ~LedgerFeature::kFirstMet) >> LedgerFeature::kKindBits];
    }
    FeatureCounts counts{};
    if (kind < LedgerFeature::kNoCounts) counts[kind] = 1;
    return counts;
  }

  void Clear() {
    features.clear();
    pieces.clear();
    starts.clear();
    otherToids.clear();
    departed.clear();
    apartCounts.clear();
  }
};

}  // namespace quarvel
