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

struct LedgerFeature {
  std::uint64_t key = 0;  // MergeIndex::NumericKey of the TOID; 0: otherToids[other]
  std::uint32_t other = 0;
  std::int32_t version = 0;
  std::uint32_t firstPiece = 0;  // its pieces are pieces[firstPiece, next feature's)
  FeatureCounts counts{};
  bool firstMet = false;  // set as the batch notes it: no file before met its TOID
};

// A run of bytes one feature wrote to one output file (by its place in OutputFilesOf). A
// feature's runs in a file follow the runs of the features before it, from where the file
// stood when the first feature began (FeatureLedger::starts), so a run's length says where
// it is; a longer run than a piece holds is noted as several pieces.
struct LedgerPiece {
  static constexpr std::uint32_t kMaxBytes = UINT32_MAX;
  std::uint32_t file = 0;
  std::uint32_t bytes = 0;
};

struct FeatureLedger {
  LedgerList<LedgerFeature> features;   // in file order
  LedgerList<LedgerPiece> pieces;       // by feature, then by file
  std::vector<std::uint64_t> starts;    // by output file: its size as the first feature began
  std::vector<std::string> otherToids;  // TOIDs without a numeric key
  std::vector<std::string> departed;    // departed members' TOIDs, in file order

  void Clear() {
    features.clear();
    pieces.clear();
    starts.clear();
    otherToids.clear();
    departed.clear();
  }
};

}  // namespace quarvel
