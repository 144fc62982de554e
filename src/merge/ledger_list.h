// A ledger's list of notes, in blocks that stay where they are as it grows. In a virtual
// machine the first write to a page costs about as much as writing tens of kilobytes to a
// page already in use (measured here: 64 MB written the first time took 150 to 400 ms, again
// 10 ms): a vector that doubles writes every note again into new pages, where blocks write
// each once, and a list cleared for the next file keeps its blocks, so a merge of many files
// writes into pages it already has.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "mif/output_file.h"

namespace quarvel {

template <typename T>
class LedgerList {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  T& operator[](std::size_t i) { return Locate(i); }
  const T& operator[](std::size_t i) const { return const_cast<LedgerList&>(*this).Locate(i); }
  T& back() { return Locate(size_ - 1); }

  void push_back(const T& item) {
    if (size_ == mapped_) MapNext();
    std::construct_at(&Locate(size_), item);
    ++size_;
  }
  // Keeps the blocks, and their pages mapped so far, for the next file's notes.
  void clear() { size_ = 0; }

 private:
  // The first block holds kFirst notes, enough for a small file; each next one as many as all
  // before it, so that a list of n notes has about log2(n) blocks.
  static constexpr std::size_t kFirstShift = 12;
  static constexpr std::size_t kFirst = std::size_t{1} << kFirstShift;
  static constexpr std::size_t kMapStep =
      std::max<std::size_t>(1, (std::size_t{256} << 10) / sizeof(T));

  // Block b holds the notes from kFirst * (2^b - 1), kFirst * 2^b of them.
  static std::size_t BlockOf(std::size_t i) {
    return static_cast<std::size_t>(std::bit_width((i >> kFirstShift) + 1)) - 1;
  }
  static std::size_t BlockStart(std::size_t block) {
    return ((std::size_t{1} << block) - 1) << kFirstShift;
  }
  std::size_t Capacity() const { return BlockStart(blocks_.size()); }

  T& Locate(std::size_t i) {
    const std::size_t block = BlockOf(i);
    return std::launder(reinterpret_cast<T*>(blocks_[block].get()))[i - BlockStart(block)];
  }

  // Maps the pages of the next notes, in the block that holds note size_ (added first when
  // the list has none), a step at a time: mapped in one call, cheaper than a fault for each
  // page as the notes reach it, but only as far as the notes go. Each block is as large as
  // all before it, so mapped whole, the last block of a list was mostly pages mapped for
  // nothing, and each page mapped costs here whether a note reaches it or not.
  void MapNext() {
    if (size_ == Capacity()) AddBlock();
    const std::size_t end = std::min(BlockStart(BlockOf(size_) + 1), size_ + kMapStep);
    MapForWriting(reinterpret_cast<char*>(&Locate(size_)), (end - size_) * sizeof(T));
    mapped_ = end;
  }

  // Left unwritten (a note is written as it is made): a block's pages are first written by
  // the notes.
  void AddBlock() {
    const std::size_t bytes = (kFirst << blocks_.size()) * sizeof(T);
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
  }

  // Notes are copied in and never destroyed, which storage for plain data allows.
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;  // notes [0, mapped_) have their pages mapped
};

}  // namespace quarvel
