// Which occurrence of each TOID a merged layer set keeps, as Outranks (merge_judge.h) judges
// them: of all the occurrences met in the files of a delivery, the one no later occurrence
// outranks. Memory grows with the distinct features only: a TOID of "osgb" and up to 16
// digits is held as a number, in a table of 16 bytes a slot; TOIDs of another shape take a
// slower path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarvel {

class MergeIndex {
 public:
  // Notes an occurrence of toid (the identifier after "osgb") with version in file number
  // file. Files must be noted in file order, and the occurrences of one file in their order.
  // Returns the file of the occurrence that was the TOID's best until this one outranked it
  // (by a higher version), or kNoFile.
  std::uint32_t Note(std::string_view toid, std::int32_t version, std::uint32_t file);
  // The same for a TOID's NumericKey; first tells whether the TOID was met for the first time.
  std::uint32_t NoteKey(std::uint64_t key, std::int32_t version, std::uint32_t file);
  std::uint32_t NoteKey(std::uint64_t key, std::int32_t version, std::uint32_t file, bool& first);
  // Makes room for features more numeric TOIDs, as many as noting a file adds at most, in one
  // step for each shard: grown a fifth at a time while a file of 60 000 features is noted, the
  // shards were copied and zeroed about sixteen times each, in new pages every time.
  void Reserve(std::size_t features);
  // Starts loading the slot of a key about to be noted: the table is mostly out of the cache,
  // and noting a file's TOIDs one after another would wait for each slot in turn.
  void Prefetch(std::uint64_t key) const;
  static constexpr std::uint32_t kNoFile = 0xFFFFFFFFU;

  // What the merged set does with one occurrence met when the files are converted.
  enum class Verdict {
    Keep,         // the kept occurrence, or one the index never noted: nothing is lost
    Drop,         // another occurrence is kept
    KeepIfFirst,  // kept when it is the first at the best version in its file
  };
  Verdict Judge(std::string_view toid, std::int32_t version, std::uint32_t file) const;
  Verdict JudgeKey(std::uint64_t key, std::int32_t version, std::uint32_t file) const;

  // Called once every file is noted: the TOIDs noted more than once are marked in a small
  // filter, so that judging the many that are not takes no look into the table, whose slots
  // are seldom in the cache.
  void Seal();

  // True when some TOID's kept occurrence is one of several at the same best version in
  // file, so that the occurrences of that file must be judged in their order.
  bool NeedsOrder(std::uint32_t file) const { return file < ordered_.size() && ordered_[file]; }

  // The numeric key of a TOID of 1 to 16 digits (the digit count in the top bits, so that
  // leading zeros count), or nothing for any other TOID.
  static std::optional<std::uint64_t> NumericKey(std::string_view toid);

  std::size_t DistinctFeatures() const;
  // Bytes held by the table of numeric TOIDs.
  std::size_t TableBytes() const;

 private:
  struct Best {
    std::int32_t version;
    std::uint32_t file;  // top bit: repeated at the best version in that file
  };
  struct Slot {
    std::uint64_t key;  // 0: empty
    Best best;
  };
  static constexpr std::uint32_t kRepeated = 0x80000000U;
  static constexpr std::uint32_t kNotedAgain = 0x40000000U;  // noted more than once
  static constexpr std::uint32_t kFileBits = ~(kRepeated | kNotedAgain);

  // The table is cut into shards that grow one at a time, by a fifth: a table of 16-byte
  // slots that doubled at once would briefly hold both tables, and 46 bytes a feature just
  // after growing.
  struct Shard {
    Shard() = default;
    Shard(const Shard& other);
    Shard& operator=(const Shard& other);
    Shard(Shard&&) noexcept = default;
    Shard& operator=(Shard&&) noexcept = default;
    ~Shard() = default;

    std::unique_ptr<Slot[]> table;  // end slots: size that keys hash to, and a few past them
    std::size_t size = 0;
    std::size_t end = 0;
    std::size_t used = 0;
  };
  static constexpr std::size_t kShards = 256;
  const Best* Find(std::uint64_t key) const;
  Best& Insert(std::uint64_t key, const Best& best, bool& inserted);
  static void Grow(Shard& shard);
  // Makes shard's table one of end slots, size of them hashed to, holding the keys of from.
  static void Place(Shard& shard, const Slot* from, std::size_t fromEnd, std::size_t size,
                    std::size_t end);
  std::uint32_t Update(Best& best, std::int32_t version, std::uint32_t file);
  static Verdict JudgeAgainst(const Best& best, std::int32_t version, std::uint32_t file);

  std::vector<Shard> shards_ = std::vector<Shard>(kShards);
  std::unordered_map<std::string, Best> others_;
  std::vector<bool> ordered_;
  std::vector<std::uint64_t> repeats_;  // bits of the TOIDs noted more than once; empty: none
  std::uint64_t repeatMask_ = 0;
};

}  // namespace quarvel
