#include "merge/ledger_list.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace quarvel {
namespace {

struct Note {
  std::uint64_t key;
  std::uint32_t tag;
};

// Notes across several blocks read back by their place, and a cleared list refilled in the
// blocks it kept, short of where it reached before and past it, as a ledger is from file to
// file.
TEST(LedgerList, ReadsEveryNoteBackAcrossBlocksAndAfterClearing) {
  LedgerList<Note> list;
  for (const std::size_t count :
       {std::size_t{4096 * 7 + 5}, std::size_t{4097}, std::size_t{4096 * 31 + 3}, std::size_t{0}}) {
    list.clear();
    for (std::size_t i = 0; i < count; ++i) {
      list.push_back({i * 3 + count, static_cast<std::uint32_t>(i)});
    }
    ASSERT_EQ(list.size(), count);
    EXPECT_EQ(list.empty(), count == 0);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (list[i].key != i * 3 + count || list[i].tag != i) ++wrong;
    }
    EXPECT_EQ(wrong, 0u) << count << " notes";
    if (count > 0) {
      EXPECT_EQ(list.back().tag, count - 1);
    }
  }
}

}  // namespace
}  // namespace quarvel
