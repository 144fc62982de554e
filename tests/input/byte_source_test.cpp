// How much is read at a time: a small input in one block of its size and the byte that finds
// its end, anything else in full blocks.
#include "input/byte_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace quarvel {
namespace {

TEST(ByteSourceTest, BlockForSizeTakesASmallInputWholeWithOneByteMore) {
  constexpr std::size_t kFull = 4096;
  const struct {
    std::uint64_t left;
    std::size_t block;
  } cases[] = {
      {0, 1},  // empty: one read that finds the end
      {100, 101},
      {kFull - 1, kFull},       // the last size that fits with its extra byte
      {kFull, kFull},           // a full block, and one more read
      {std::uint64_t{1} << 40,  // larger than a size_t holds on 32-bit machines
       kFull},
  };
  for (const auto& c : cases) EXPECT_EQ(BlockForSize(c.left, kFull), c.block) << c.left;
}

TEST(ByteSourceTest, BlockForRestOfAMemorySourceFollowsWhatIsLeft) {
  const std::string bytes(300, 'x');
  const auto source = OpenMemorySource(bytes);
  EXPECT_EQ(BlockForRest(*source, 4096), 301U);
  char head[100];
  ASSERT_EQ(source->Read(head, sizeof head), sizeof head);
  EXPECT_EQ(BlockForRest(*source, 4096), 201U);
}

}  // namespace
}  // namespace quarvel
