// Each instruction set's Bytes16 against byte-by-byte arithmetic, over blocks that hold every
// byte value: the portable one's carries and borrows must never cross from one byte into the
// next, and a byte's mask bit must be the one for its place.
#include "input/byte_vector.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace quarvel {
namespace {

using Block = std::array<char, 16>;

// Sixteen consecutive byte values from first on, wrapping past 0xFF.
Block Consecutive(unsigned first) {
  Block block;
  for (unsigned i = 0; i < 16; ++i) block[i] = static_cast<char>((first + i) & 0xFF);
  return block;
}

template <typename Isa>
void CheckEveryByteValue() {
  using Bytes = Bytes16<Isa>;
  for (unsigned first = 0; first < 256; ++first) {
    const Block block = Consecutive(first);
    const Bytes bytes = Bytes::Load(block.data());
    std::uint64_t sum = 0;
    for (char c : block) sum += static_cast<unsigned char>(c);
    EXPECT_EQ(bytes.Sum(), sum) << "from " << first;
    for (unsigned value = 0; value < 256; ++value) {
      const char c = static_cast<char>(value);
      unsigned expected = 0;
      for (unsigned i = 0; i < 16; ++i) expected |= static_cast<unsigned>(block[i] == c) << i;
      const Bytes equal = bytes == Bytes::Repeat(c);
      ASSERT_EQ(equal.BitMask(), expected) << "from " << first << ", value " << value;
      // A match is all ones (subtracting it counts one), a miss all zeros.
      Block stored;
      equal.Store(stored.data());
      for (unsigned i = 0; i < 16; ++i) {
        ASSERT_EQ(stored[i], block[i] == c ? '\xFF' : '\0') << "place " << i;
      }
      Block difference;
      (bytes - Bytes::Repeat(c)).Store(difference.data());
      for (unsigned i = 0; i < 16; ++i) {
        ASSERT_EQ(static_cast<unsigned char>(difference[i]),
                  static_cast<unsigned char>(static_cast<unsigned char>(block[i]) - value))
            << "from " << first << ", value " << value << ", place " << i;
      }
    }
  }
}

TEST(ByteVectorTest, PortableMatchesByteArithmetic) { CheckEveryByteValue<PortableIsa>(); }

#ifdef QUARVEL_SSE2_KERNELS
TEST(ByteVectorTest, Sse2MatchesByteArithmetic) { CheckEveryByteValue<Sse2Isa>(); }
#endif

TEST(ByteVectorTest, OrAndKeepEachByteApart) {
  const Block low = Consecutive(0);
  const Block high = Consecutive(0xF8);
  auto check = [&]<typename Isa>(const char* isa) {
    using Bytes = Bytes16<Isa>;
    Block either;
    Block both;
    (Bytes::Load(low.data()) | Bytes::Load(high.data())).Store(either.data());
    (Bytes::Load(low.data()) & Bytes::Load(high.data())).Store(both.data());
    for (unsigned i = 0; i < 16; ++i) {
      EXPECT_EQ(either[i], static_cast<char>(low[i] | high[i])) << isa << " place " << i;
      EXPECT_EQ(both[i], static_cast<char>(low[i] & high[i])) << isa << " place " << i;
    }
    EXPECT_EQ(Bytes::Zero().BitMask(), 0U) << isa;
    // 0xF8 to 0xFF, then 0x00 to 0x07: only the first eight have their top bit.
    EXPECT_EQ(Bytes::Load(high.data()).BitMask(), 0x00FFU) << isa;
  };
  check.template operator()<PortableIsa>("portable");
#ifdef QUARVEL_SSE2_KERNELS
  check.template operator()<Sse2Isa>("SSE2");
#endif
}

}  // namespace
}  // namespace quarvel
