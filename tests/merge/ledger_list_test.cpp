#include "merge/ledger_list.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "merge/feature_ledger.h"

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

// A feature's counts come back as they were set, whether they fit in its note (one object, no
// replaced character, or nothing) or are kept apart, and setting them keeps the mark that the
// batch set first.
TEST(FeatureLedger, CountsComeBackAsTheyWereSet) {
  const FeatureCounts cases[] = {
      {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 1}, {0, 0, 1, 0, 0, 3}, {2, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 1, 0},
  };
  FeatureLedger ledger;
  std::vector<LedgerFeature> features;
  for (const FeatureCounts& counts : cases) {
    LedgerFeature feature;
    feature.state |= features.size() % 2 == 0 ? LedgerFeature::kFirstMet : 0;
    ledger.SetCounts(feature, counts);
    features.push_back(feature);
  }
  for (std::size_t i = 0; i < features.size(); ++i) {
    EXPECT_EQ(ledger.CountsOf(features[i]), cases[i]) << i;
    EXPECT_EQ(features[i].FirstMet(), i % 2 == 0) << i;
  }
  EXPECT_EQ(ledger.apartCounts.size(), 4u);  // the last four need room of their own
}

}  // namespace
}  // namespace quarvel
