/*
 * Answers a conversion's question whether to write a feature. IndexKeeper takes the verdict of the
 * index and remembers the TOIDs kept in the current file, so that equal candidates leave one.
 * LedgerKeeper writes every feature and notes it: each Keep first closes the feature before,
 * turning the growth of the output files and counters since then into pieces and counts, and the
 * end of the file closes the last.
 */
#include "merge/feature_keepers.h"

#include <algorithm>
#include <span>
#include <stdexcept>

namespace quarvel {

void IndexKeeper::FileBegins(Conversion&, std::uint32_t) { keptInFile_.clear(); }

bool IndexKeeper::Keep(Conversion& run, std::uint32_t file) {
  const FeatureFields& feature = run.FeatureRecord;
  switch (index_.Judge(feature.TOID, feature.version, file)) {
    case MergeIndex::Verdict::Keep:
      return true;
    case MergeIndex::Verdict::KeepIfFirst:
      return keptInFile_.insert(feature.TOID).second;
    case MergeIndex::Verdict::Drop:
      break;
  }
  return false;
}

bool LedgerKeeper::Keep(Conversion& run, std::uint32_t) {
  // Closing the feature before leaves the sizes and counts where this one begins.
  if (!Close(run)) {
    const std::span<const OutputFileName> files = OutputFilesOf(run.ProductType);
    // A product has a few dozen output files at most, far fewer than a piece can name.
    if (files.size() > LedgerPiece::kMaxFiles) throw std::length_error("too many output files");
    // The spill file has a size here too, so that positions match OutputFilesOf, though no pieces
    // are noted for it.
    sizes_.resize(files.size());
    outputs_.clear();
    for (std::size_t i = 0; i < files.size(); ++i) {
      const OutputFile& output = run.File(files[i].slot);
      sizes_[i] = output.Size();
      if (files[i].role != FileRole::Spill)
        outputs_.emplace_back(static_cast<std::uint32_t>(i), &output);
    }
    ledger_.starts = sizes_;
    counts_ = run.Stats();
  }
  LedgerFeature feature;
  const std::string& toid = run.FeatureRecord.TOID;
  if (const std::optional<std::uint64_t> key = MergeIndex::NumericKey(toid)) {
    feature.key = *key;
  } else {
    feature.other = static_cast<std::uint32_t>(ledger_.otherToids.size());
    ledger_.otherToids.push_back(toid);
  }
  feature.version = run.FeatureRecord.version;
  // Close has already added the pieces of the feature before, so this one's begin at the end of
  // the list.
  feature.firstPiece = static_cast<std::uint32_t>(ledger_.pieces.size());
  ledger_.features.push_back(feature);
  open_ = true;
  return true;
}

bool LedgerKeeper::Close(Conversion& run) {
  if (!open_) return false;
  open_ = false;
  for (const auto& [i, output] : outputs_) {
    const std::uint64_t size = output->Size();
    // A run of 40,000,000 bytes becomes pieces of 16,777,215, 16,777,215 and 6,445,570. The loop
    // leaves sizes_ at the current size, where the next feature begins.
    for (std::uint64_t& at = sizes_[i]; at < size; at += ledger_.pieces.back().Bytes()) {
      const auto bytes =
          static_cast<std::uint32_t>(std::min<std::uint64_t>(size - at, LedgerPiece::kMaxBytes));
      ledger_.pieces.push_back({i, bytes});
    }
  }
  ledger_.SetCounts(ledger_.features.back(), CountsBetween(counts_, run.Stats()));
  counts_ = run.Stats();
  return true;
}

}  // namespace quarvel
