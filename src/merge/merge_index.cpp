#include "merge/merge_index.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "merge/merge_judge.h"

namespace quarvel {

namespace {

constexpr std::size_t kFirstSlots = 64;
// At 70 % to 85 % full, a distinct feature costs 19 to 23 bytes of 16-byte slots.
constexpr std::size_t kMaxLoadPercent = 85;
constexpr std::size_t kGrowthPercent = 120;
// Slots past a shard's end, where a run of slots that reaches the end goes on: a run never
// wraps round to the start, so that the table stays in the order of the hashes throughout.
// A run longer than that (seldom met, and only with keys whose hashes crowd together) makes
// room past the end as long as it needs.
constexpr std::size_t kOverflowSlots = 32;
constexpr unsigned kLengthShift = 59;

std::uint64_t Hash(std::uint64_t key) {
  // Fibonacci hashing spreads the mostly consecutive TOIDs over the table.
  return key * 0x9E3779B97F4A7C15ULL;
}

std::size_t ShardOf(std::uint64_t hash, std::size_t shards) {
  return static_cast<std::size_t>(hash >> 56) % shards;
}

// The slot of a hash in a shard of any size (below 2^32): 32 bits of it scaled to the size.
std::size_t SlotOf(std::uint64_t hash, std::size_t size) {
  const std::uint64_t bits = (hash >> 24) & 0xFFFFFFFFULL;
  return static_cast<std::size_t>((bits * size) >> 32);
}

}  // namespace

MergeIndex::Shard::Shard(const Shard& other)
    : table(other.end == 0 ? nullptr : std::make_unique_for_overwrite<Slot[]>(other.end)),
      size(other.size),
      end(other.end),
      used(other.used) {
  std::copy_n(other.table.get(), end, table.get());
}

MergeIndex::Shard& MergeIndex::Shard::operator=(const Shard& other) {
  if (this != &other) *this = Shard(other);
  return *this;
}

std::optional<std::uint64_t> MergeIndex::NumericKey(std::string_view toid) {
  if (toid.empty() || toid.size() > 16) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : toid) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value | (static_cast<std::uint64_t>(toid.size()) << kLengthShift);
}

std::size_t MergeIndex::DistinctFeatures() const {
  std::size_t count = others_.size();
  for (const Shard& shard : shards_) count += shard.used;
  return count;
}

std::size_t MergeIndex::TableBytes() const {
  std::size_t bytes = 0;
  for (const Shard& shard : shards_) bytes += shard.end * sizeof(Slot);
  return bytes;
}

// Each run of slots holds its keys in the order of their hashes, so a search stops at the
// first larger hash, and a grown table is filled in one sweep of the old one.
const MergeIndex::Best* MergeIndex::Find(std::uint64_t key) const {
  const std::uint64_t hash = Hash(key);
  const Shard& shard = shards_[ShardOf(hash, kShards)];
  if (shard.size == 0) return nullptr;
  for (std::size_t i = SlotOf(hash, shard.size); i < shard.end; ++i) {
    const Slot& slot = shard.table[i];
    if (slot.key == key) return &slot.best;
    if (slot.key == 0 || Hash(slot.key) > hash) return nullptr;
  }
  return nullptr;
}

MergeIndex::Best& MergeIndex::Insert(std::uint64_t key, const Best& best, bool& inserted) {
  const std::uint64_t hash = Hash(key);
  Shard& shard = shards_[ShardOf(hash, kShards)];
  if ((shard.used + 1) * 100 > shard.size * kMaxLoadPercent) Grow(shard);
  for (;;) {
    Slot* const table = shard.table.get();
    const std::size_t end = shard.end;
    std::size_t at = SlotOf(hash, shard.size);
    while (at < end && table[at].key != 0 && table[at].key != key && Hash(table[at].key) < hash) {
      ++at;
    }
    if (at < end && table[at].key == key) {
      inserted = false;
      return table[at].best;
    }
    // The run's larger keys move up one, into the slot that ends it.
    std::size_t empty = at;
    while (empty < end && table[empty].key != 0) ++empty;
    if (empty == end) {  // the run fills the overflow: make it longer
      Place(shard, shard.table.get(), end, shard.size,
            end + std::max(kOverflowSlots, end - shard.size));
      continue;
    }
    std::memmove(static_cast<void*>(table + at + 1), table + at, (empty - at) * sizeof(Slot));
    table[at] = {key, best};
    ++shard.used;
    inserted = true;
    return table[at].best;
  }
}

void MergeIndex::Grow(Shard& shard) {
  const std::unique_ptr<Slot[]> old = std::move(shard.table);
  const std::size_t size = shard.size == 0 ? kFirstSlots : shard.size * kGrowthPercent / 100 + 1;
  Place(shard, old.get(), shard.end, size, size + kOverflowSlots);
}

void MergeIndex::Reserve(std::size_t features) {
  // Each shard's share, as the hashes spread them; a shard that meets more grows as before.
  const std::size_t share = (features + kShards - 1) / kShards;
  for (Shard& shard : shards_) {
    const std::size_t size = (shard.used + share) * 100 / kMaxLoadPercent + 1;
    if (size <= shard.size) continue;
    const std::unique_ptr<Slot[]> old = std::move(shard.table);
    Place(shard, old.get(), shard.end, size, size + kOverflowSlots);
  }
}

void MergeIndex::Place(Shard& shard, const Slot* from, std::size_t fromEnd, std::size_t size,
                       std::size_t end) {
  auto table = std::make_unique_for_overwrite<Slot[]>(end);
  // Zeroed as one block: slot by slot, clearing the new table cost as much as filling it.
  std::memset(static_cast<void*>(table.get()), 0, end * sizeof(Slot));
  // The old slots are in the order of the hashes, and so are the slots they go to.
  std::size_t next = 0;
  for (std::size_t j = 0; j < fromEnd; ++j) {
    if (from[j].key == 0) continue;
    const std::size_t at = std::max(SlotOf(Hash(from[j].key), size), next);
    if (at == end) {  // the last run goes past the overflow: make it longer
      Place(shard, from, fromEnd, size, end + std::max(kOverflowSlots, end - size));
      return;
    }
    table[at] = from[j];
    next = at + 1;
  }
  shard.table = std::move(table);
  shard.size = size;
  shard.end = end;
}

std::uint32_t MergeIndex::Update(Best& best, std::int32_t version, std::uint32_t file) {
  const std::uint32_t bestFile = best.file & kFileBits;
  best.file |= kNotedAgain;
  if (Outranks(version, best.version)) {
    best = {version, file | kNotedAgain};
    return bestFile;
  }
  if (version == best.version && file == bestFile) {
    best.file |= kRepeated;
    if (ordered_.size() <= file) ordered_.resize(file + 1, false);
    ordered_[file] = true;
  }
  return kNoFile;
}

std::uint32_t MergeIndex::NoteKey(std::uint64_t key, std::int32_t version, std::uint32_t file) {
  bool first = false;
  return NoteKey(key, version, file, first);
}

std::uint32_t MergeIndex::NoteKey(std::uint64_t key, std::int32_t version, std::uint32_t file,
                                  bool& first) {
  Best& best = Insert(key, Best{version, file}, first);
  return first ? kNoFile : Update(best, version, file);
}

void MergeIndex::Prefetch(std::uint64_t key) const {
#if defined(__GNUC__) || defined(__clang__)
  const std::uint64_t hash = Hash(key);
  const Shard& shard = shards_[ShardOf(hash, kShards)];
  if (shard.size != 0) __builtin_prefetch(&shard.table[SlotOf(hash, shard.size)]);
#else
  (void)key;
#endif
}

std::uint32_t MergeIndex::Note(std::string_view toid, std::int32_t version, std::uint32_t file) {
  if (const std::optional<std::uint64_t> key = NumericKey(toid))
    return NoteKey(*key, version, file);
  const auto [found, inserted] = others_.try_emplace(std::string(toid), Best{version, file});
  return inserted ? kNoFile : Update(found->second, version, file);
}

MergeIndex::Verdict MergeIndex::JudgeAgainst(const Best& best, std::int32_t version,
                                             std::uint32_t file) {
  // An occurrence of a higher version than any noted was read differently when the index was
  // made: keeping it loses nothing.
  if (Outranks(version, best.version)) return Verdict::Keep;
  if (Outranks(best.version, version) || file != (best.file & kFileBits)) return Verdict::Drop;
  return (best.file & kRepeated) != 0 ? Verdict::KeepIfFirst : Verdict::Keep;
}

void MergeIndex::Seal() {
  std::size_t noted = 0;
  for (const Shard& shard : shards_) {
    for (const Slot& slot : std::span(shard.table.get(), shard.end)) {
      noted += (slot.best.file & kNotedAgain) != 0 ? 1 : 0;
    }
  }
  // Sixteen bits a repeated TOID: one in sixteen of the others looks into the table.
  std::size_t bits = 1U << 16;
  while (bits < 16 * noted) bits *= 2;
  repeats_.assign(bits / 64, 0);
  repeatMask_ = bits - 1;
  for (const Shard& shard : shards_) {
    for (const Slot& slot : std::span(shard.table.get(), shard.end)) {
      if ((slot.best.file & kNotedAgain) == 0) continue;
      const std::uint64_t bit = (Hash(slot.key) >> 7) & repeatMask_;
      repeats_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
  }
}

MergeIndex::Verdict MergeIndex::JudgeKey(std::uint64_t key, std::int32_t version,
                                         std::uint32_t file) const {
  if (!repeats_.empty()) {
    const std::uint64_t bit = (Hash(key) >> 7) & repeatMask_;
    // Noted once: the occurrence met is that one (or one the index never saw).
    if ((repeats_[bit / 64] >> (bit % 64) & 1) == 0) return Verdict::Keep;
  }
  const Best* best = Find(key);
  return best == nullptr ? Verdict::Keep : JudgeAgainst(*best, version, file);
}

MergeIndex::Verdict MergeIndex::Judge(std::string_view toid, std::int32_t version,
                                      std::uint32_t file) const {
  if (const std::optional<std::uint64_t> key = NumericKey(toid)) {
    return JudgeKey(*key, version, file);
  }
  const auto found = others_.find(std::string(toid));
  return found == others_.end() ? Verdict::Keep : JudgeAgainst(found->second, version, file);
}

}  // namespace quarvel
