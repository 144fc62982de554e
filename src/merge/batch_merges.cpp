/*
 * Merges converted files into one layer set in file order, in two ways that share how the set is
 * begun, appended to and listed. In the first, features are judged against a given index during
 * conversion, so taking a file just appends it. In the second, workers fill a ledger for each
 * file; taking a file notes its ledger in the index and then appends the file before it without
 * its dropped features, and Complete appends the last. Begin must come before the first append,
 * since it makes the set.
 */
#include "merge/batch_merges.h"

#include <algorithm>
#include <unordered_set>

#include "engine/output_paths.h"

namespace quarvel {

void SetWritingMerge::Begin(const std::string& directory) {
  set_.emplace(DirectoryPrefix(directory) + options_.name, options_.product);
}

// Before Begin there is no set, and the call does nothing.
void SetWritingMerge::Remove() noexcept {
  if (set_) set_->Remove();
}

void SetWritingMerge::Append(std::size_t index, const ConvertedFile& file, const SkipLists& skip) {
  if (file.blocks != nullptr) {
    set_->Append(*file.blocks, skip);
  } else {
    set_->Append(file.stagedBase, skip);
  }
  // Moved on after the append has returned, so an append that throws leaves the file uncounted.
  appended_ = index + 1;
}

std::int64_t SetWritingMerge::FinishListing(const DepartedList& departed) {
  set_->Finish(options_.departedMembers ? &departed : nullptr);
  // A result of -1 means that no listing was asked for, as distinct from 0, a listing without
  // members.
  return options_.departedMembers ? static_cast<std::int64_t>(departed.Toids().size()) : -1;
}

JudgedMerge::JudgedMerge(MergedSetOptions options, std::size_t files, const MergeIndex& index,
                         const DepartedList& departed)
    : SetWritingMerge(std::move(options)), index_(index), departed_(departed), keepers_(files) {}

// The constructor gives keepers_ its full size, so workers fill different slots without a lock.
FeatureKeeper* JudgedMerge::KeeperFor(std::size_t index) {
  keepers_[index] = std::make_unique<IndexKeeper>(index_);
  return keepers_[index].get();
}

bool JudgedMerge::Take(std::size_t index, const ConvertedFile& file) {
  keepers_[index].reset();
  Append(index, file);
  return true;
}

OnePassMerge::OnePassMerge(MergedSetOptions options, std::size_t files)
    : SetWritingMerge(std::move(options)), notes_(files) {}

FeatureKeeper* OnePassMerge::KeeperFor(std::size_t index) {
  Notes& notes = notes_[index];
  {
    // The lock covers the spare list, which workers share with AppendJudged; the file's own notes
    // need none.
    std::lock_guard lock(spareMutex_);
    if (!spareLedgers_.empty()) {
      notes.ledger = std::move(spareLedgers_.back());
      spareLedgers_.pop_back();
    }
  }
  if (!notes.ledger) notes.ledger = std::make_unique<FeatureLedger>();
  notes.keeper = std::make_unique<LedgerKeeper>(*notes.ledger);
  return notes.keeper.get();
}

// Files must come in order from 0, since each call appends the file before its own. False gives up
// the pass: an appended occurrence was outranked, or the append failed.
bool OnePassMerge::Take(std::size_t index, const ConvertedFile& file) {
  Notes& notes = notes_[index];
  notes.file = file;
  const auto fileNumber = static_cast<std::uint32_t>(index);
  // Must come before the noting, which adds this file's repeats to an empty list.
  ShiftRepeats();
  LedgerList<LedgerFeature>& features = notes.ledger->features;
  index_.Reserve(features.size());
  // Far enough ahead that a slot is loaded by the time its feature is noted.
  constexpr std::size_t kPrefetchAhead = 16;
  for (std::size_t i = 0; i < features.size(); ++i) {
    if (i + kPrefetchAhead < features.size() && features[i + kPrefetchAhead].key != 0) {
      index_.Prefetch(features[i + kPrefetchAhead].key);
    }
    LedgerFeature& feature = features[i];
    bool firstMet = false;
    const std::uint32_t outranked =
        feature.key != 0
            ? index_.NoteKey(feature.key, feature.version, fileNumber, firstMet)
            : index_.Note(notes.ledger->otherToids[feature.other], feature.version, fileNumber);
    // Kept with the feature because LeftOut judges it later, when the index holds the next file
    // too.
    if (firstMet) feature.state |= LedgerFeature::kFirstMet;
    if (feature.key != 0 && !firstMet) repeatedInLast_.push_back(feature.key);
    // An occurrence in the set already cannot be taken out of it.
    if (outranked != MergeIndex::kNoFile && outranked < Appended()) return false;
  }
  // LeftOut looks keys up by binary search, which needs them sorted.
  std::sort(repeatedInLast_.begin(), repeatedInLast_.end());
  if (Options().departedMembers) {
    for (const std::string& toid : notes.ledger->departed) departed_.Note(toid);
  }
  return index == 0 || AppendJudged(index - 1);
}

bool OnePassMerge::Complete() {
  // No file follows the last one, so its repeats become the previous ones and the other list stays
  // empty.
  ShiftRepeats();
  return AppendJudged(notes_.size() - 1);
}

void OnePassMerge::ShiftRepeats() {
  std::swap(repeatedInPrevious_, repeatedInLast_);
  repeatedInLast_.clear();
}

// Changes the file's counters as it goes, so it must run once for a file, before the counters are
// read.
SkipLists OnePassMerge::LeftOut(std::size_t index) {
  const Notes& notes = notes_[index];
  const FeatureLedger& ledger = *notes.ledger;
  RunCounters& stats = *notes.file.stats;
  const auto file = static_cast<std::uint32_t>(index);
  SkipLists skip(OutputFilesOf(Options().product).size());
  std::unordered_set<std::uint64_t> keptKeys;
  std::unordered_set<std::string> keptOthers;
  // Judged when the file after is noted: an occurrence met first that neither its own file
  // nor the next met again is the one its TOID keeps (no occurrence before it, and one two or
  // more files after that outranks it gives up the pass), which spares most of them a look
  // into the table.
  auto metAgain = [this](std::uint64_t key) {
    return std::binary_search(repeatedInPrevious_.begin(), repeatedInPrevious_.end(), key) ||
           std::binary_search(repeatedInLast_.begin(), repeatedInLast_.end(), key);
  };
  auto dropped = [&](const LedgerFeature& feature) {
    const std::string* other = feature.key != 0 ? nullptr : &ledger.otherToids[feature.other];
    // Applies to numeric keys alone, because repeats of other TOIDs are not listed; those are
    // judged in the index.
    if (other == nullptr && feature.FirstMet() && !metAgain(feature.key)) return false;
    const MergeIndex::Verdict verdict = other == nullptr
                                            ? index_.JudgeKey(feature.key, feature.version, file)
                                            : index_.Judge(*other, feature.version, file);
    if (verdict == MergeIndex::Verdict::Keep) return false;
    // Of several occurrences in this file with the verdict KeepIfFirst, the first insert succeeds
    // and keeps its feature; later ones fail and are dropped.
    return verdict != MergeIndex::Verdict::KeepIfFirst ||
           !(other == nullptr ? keptKeys.insert(feature.key).second
                              : keptOthers.insert(*other).second);
  };
  // Where each file's next piece starts, every feature's pieces passed over in turn.
  std::vector<std::uint64_t> at = ledger.starts;
  for (std::size_t i = 0; i < ledger.features.size(); ++i) {
    const LedgerFeature& feature = ledger.features[i];
    const std::size_t end =
        i + 1 < ledger.features.size() ? ledger.features[i + 1].firstPiece : ledger.pieces.size();
    const bool drop = dropped(feature);
    if (drop) {
      TakeBackCounts(stats, ledger.CountsOf(feature));
      ++stats.duplicatesDropped;
    }
    for (std::size_t p = feature.firstPiece; p < end; ++p) {
      const LedgerPiece& piece = ledger.pieces[p];
      std::uint64_t& start = at[piece.File()];
      std::vector<ByteRange>& ranges = skip[piece.File()];
      if (drop) {
        // Pieces dropped one after the other in a file make one range.
        if (!ranges.empty() && ranges.back().end == start) {
          ranges.back().end += piece.Bytes();
        } else {
          ranges.push_back({start, start + piece.Bytes()});
        }
      }
      // Kept pieces move the offset too. With a start of 100 and pieces of 50, 30 and 20 bytes,
      // dropping the second gives the range 150 to 180; dropping the first two gives 100 to 180.
      start += piece.Bytes();
    }
  }
  return skip;
}

bool OnePassMerge::AppendJudged(std::size_t index) {
  Notes& notes = notes_[index];
  const SkipLists skip = LeftOut(index);
  try {
    Append(index, notes.file, skip);
  } catch (const std::exception&) {
    // Appended() has not moved, and the caller learns that the pass gave up.
    return false;
  }
  // The conversion left this to the merge: it wrote characters of features dropped since.
  const std::int64_t replaced = notes.file.stats->charactersReplaced;
  if (replaced > 0)
    notes.file.warnings->push_back(ReplacedCharactersMessage(replaced, notes.file.path));
  // The keeper refers to the ledger, so it goes before the ledger can pass to another file.
  notes.keeper.reset();
  notes.ledger->Clear();
  std::lock_guard lock(spareMutex_);
  spareLedgers_.push_back(std::move(notes.ledger));
  return true;
}

}  // namespace quarvel
