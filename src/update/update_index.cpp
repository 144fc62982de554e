/*
 * Collects an update's changes and departures, then tells for a held TOID whether it departs,
 * changes or stays. TOIDs with a numeric key go to sorted vectors behind a bit filter, the others
 * to hash maps. Everything is added first, then Seal sorts and builds the filter. After that the
 * containers keep their shape, so pointers to changes stay valid and lookups write only atomic
 * marks.
 */
#include "update/update_index.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "merge/merge_index.h"

namespace quarvel {

static_assert(sizeof(UpdateIndex::Change) == 24, "a changed TOID takes 24 bytes");

namespace {

std::uint64_t Spread(std::uint64_t key) { return key * 0x9E3779B97F4A7C15ULL; }

}  // namespace

void UpdateIndex::AddChange(std::string_view toid, unsigned layer, std::uint64_t objectOffset,
                            std::uint64_t rowOffset) {
  Change change;
  // The layer takes the top 8 bits and must be below 256; the offset keeps the low 56.
  change.mif_ = (static_cast<std::uint64_t>(layer) << kOffsetBits) | (objectOffset & kOffsetMask);
  change.mid_ = rowOffset & kOffsetMask;
  if (const std::optional<std::uint64_t> key = MergeIndex::NumericKey(toid)) {
    change.key_ = *key;
    table_.push_back(change);
  } else {
    others_.emplace(std::string(toid), change);
  }
}

void UpdateIndex::AddDeparture(std::string_view toid) {
  if (const std::optional<std::uint64_t> key = MergeIndex::NumericKey(toid)) {
    departed_.push_back(*key);
  } else {
    // A TOID added twice keeps its one entry.
    otherDeparted_.try_emplace(std::string(toid), false);
  }
}

void UpdateIndex::Seal() {
  std::sort(table_.begin(), table_.end(),
            [](const Change& a, const Change& b) { return a.key_ < b.key_; });
  std::sort(departed_.begin(), departed_.end());
  // A repeated key would be counted as not met, since Look marks only the first.
  departed_.erase(std::unique(departed_.begin(), departed_.end()), departed_.end());
  // Sized after the duplicates are gone: a mark shares its key's index.
  departedMet_ = std::make_unique<std::atomic<bool>[]>(departed_.size());
  // Eight bits a key, rounded up to a power of two so that a mask picks the bit: 100 keys ask for
  // 800 and get 1024. The minimum of 64 leaves one word to test when nothing was added.
  const std::size_t bits =
      std::bit_ceil(std::max<std::size_t>(64, 8 * (table_.size() + departed_.size())));
  filter_.assign(bits / 64, 0);
  filterMask_ = bits - 1;
  for (const Change& change : table_) Filter(change.key_);
  for (const std::uint64_t key : departed_) Filter(key);
  // A change whose TOID departs in the same update is written nowhere.
  for (Change& change : table_) {
    if (std::binary_search(departed_.begin(), departed_.end(), change.key_)) change.Set(Gone);
  }
  for (auto& [toid, change] : others_) {
    if (otherDeparted_.contains(toid)) change.Set(Gone);
  }
}

void UpdateIndex::Filter(std::uint64_t key) {
  const std::uint64_t bit = (Spread(key) >> 20) & filterMask_;
  filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

// False is certain; true may come from another key on the same bit, so a search must follow. The
// bit must be worked out as in Filter.
bool UpdateIndex::MayHold(std::uint64_t key) const {
  const std::uint64_t bit = (Spread(key) >> 20) & filterMask_;
  return (filter_[bit / 64] >> (bit % 64) & 1U) != 0;
}

UpdateIndex::Change* UpdateIndex::FindChange(std::string_view toid) {
  if (const std::optional<std::uint64_t> key = MergeIndex::NumericKey(toid)) {
    return MayHold(*key) ? FindNumeric(*key) : nullptr;
  }
  const auto found = others_.find(std::string(toid));
  return found != others_.end() ? &found->second : nullptr;
}

UpdateIndex::Change* UpdateIndex::FindNumeric(std::uint64_t key) {
  const auto found = std::lower_bound(
      table_.begin(), table_.end(), key,
      [](const Change& change, std::uint64_t value) { return change.key_ < value; });
  return found != table_.end() && found->key_ == key ? &*found : nullptr;
}

UpdateIndex::Held UpdateIndex::Look(std::string_view toid) {
  if (const std::optional<std::uint64_t> key = MergeIndex::NumericKey(toid)) {
    if (!MayHold(*key)) return {};
    // Departures are searched before changes, so a TOID in both departs.
    const auto departed = std::lower_bound(departed_.begin(), departed_.end(), *key);
    if (departed != departed_.end() && *departed == *key) {
      departedMet_[static_cast<std::size_t>(departed - departed_.begin())].store(true);
      return {true, nullptr};
    }
    return {false, FindNumeric(*key)};
  }
  if (const auto departed = otherDeparted_.find(std::string(toid));
      departed != otherDeparted_.end()) {
    departed->second.store(true);
    return {true, nullptr};
  }
  return {false, FindChange(toid)};
}

// The count is final only once the streaming threads have stopped.
std::int64_t UpdateIndex::DeparturesNotMet() const {
  std::int64_t count = 0;
  for (std::size_t i = 0; i < departed_.size(); ++i) count += departedMet_[i].load() ? 0 : 1;
  for (const auto& [toid, met] : otherDeparted_) count += met.load() ? 0 : 1;
  return count;
}

}  // namespace quarvel
