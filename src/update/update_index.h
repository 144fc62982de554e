// The changes of an update, looked up by TOID while the holding streams past: for each
// feature of the change-only files, the layer it goes to and where its object and row stand
// in the converted changes; and the departed TOIDs. A TOID of "osgb" and up to 16 digits
// takes 24 bytes (its numeric key and the two offsets, the layer and the marks packed into
// their top bits), in one sorted table; TOIDs of another shape take a slower path.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarvel {

class UpdateIndex {
 public:
  // What became of a change while the holding was read.
  enum Mark : std::uint8_t {
    Settled = 1,   // written in its held feature's place, or stale: not added at the end
    Replaces = 2,  // replaces a held feature of another layer: counted as replaced there
    Gone = 4,      // its TOID departs in the same update: written nowhere
  };

  class Change {
   public:
    unsigned Layer() const { return static_cast<unsigned>(mif_ >> kOffsetBits); }
    std::uint64_t ObjectOffset() const { return mif_ & kOffsetMask; }
    std::uint64_t RowOffset() const { return mid_ & kOffsetMask; }
    // Layers are streamed side by side: a damaged holding may hold one TOID in two of them.
    bool Has(Mark mark) const {
      const std::uint64_t mid = std::atomic_ref<const std::uint64_t>(mid_).load();
      return ((mid >> kOffsetBits) & mark) != 0;
    }
    void Set(Mark mark) {
      std::atomic_ref<std::uint64_t>(mid_).fetch_or(static_cast<std::uint64_t>(mark)
                                                    << kOffsetBits);
    }

   private:
    friend class UpdateIndex;
    std::uint64_t key_ = 0;
    std::uint64_t mif_ = 0;  // layer in the top byte
    std::uint64_t mid_ = 0;  // marks in the top byte
  };

  // Notes a change; the TOIDs of the changes are distinct.
  void AddChange(std::string_view toid, unsigned layer, std::uint64_t objectOffset,
                 std::uint64_t rowOffset);
  void AddDeparture(std::string_view toid);
  // Called once everything is added, before any lookup.
  void Seal();

  Change* FindChange(std::string_view toid);
  // What the update does with a held TOID: it departs (the departure is then marked as met;
  // safe from several threads), or a change of it, or nothing. The TOID is read once.
  struct Held {
    bool departs = false;
    Change* change = nullptr;
  };
  Held Look(std::string_view toid);
  std::int64_t DeparturesNotMet() const;

  std::size_t Changes() const { return table_.size() + others_.size(); }
  std::size_t TableBytes() const { return table_.capacity() * sizeof(Change); }

 private:
  static constexpr unsigned kOffsetBits = 56;
  static constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kOffsetBits) - 1;
  // A bit per slot of a filter as large as a few bits a change: most held TOIDs change
  // nothing, and the filter answers for them without a search of the table.
  bool MayHold(std::uint64_t key) const;
  Change* FindNumeric(std::uint64_t key);
  void Filter(std::uint64_t key);

  std::vector<Change> table_;  // sorted by key once sealed
  std::unordered_map<std::string, Change> others_;
  std::vector<std::uint64_t> departed_;  // keys, sorted once sealed
  // Marked from the threads that stream the layers.
  std::unique_ptr<std::atomic<bool>[]> departedMet_;
  std::unordered_map<std::string, std::atomic<bool>> otherDeparted_;
  std::vector<std::uint64_t> filter_;
  std::uint64_t filterMask_ = 0;
};

}  // namespace quarvel
