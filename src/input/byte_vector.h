// Sixteen bytes as one value, with the few operations the byte kernels are written in: load,
// store, a byte repeated, byte-wise equality, or/and, byte-wise subtraction, the sum of the
// bytes and one bit a byte. Each instruction set is one specialisation of Bytes16; a kernel
// written over Bytes16<Isa> runs on any of them, so a new one (NEON) is one more
// specialisation rather than a copy of every kernel. The portable one works on two 64-bit
// words (SWAR): it is what machines without a vector unit run, and the tests run it beside
// the vector one on the same bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64)
#define QUARVEL_SSE2_KERNELS 1
#include <emmintrin.h>
#endif

namespace quarvel {

struct PortableIsa {};
struct Sse2Isa {};

template <typename Isa>
struct Bytes16;

// An equality's result has every bit of a matching byte set and none of another, on every
// instruction set: subtracting it counts matches, and a byte's top bit is its mask bit.
template <>
struct Bytes16<PortableIsa> {
  static constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  static constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  static constexpr std::uint64_t kLows = ~kHighs;

  std::uint64_t low;   // bytes 0 to 7, byte 0 the lowest
  std::uint64_t high;  // bytes 8 to 15

  static Bytes16 Load(const char* p) { return {LoadWord(p), LoadWord(p + 8)}; }
  void Store(char* p) const {
    StoreWord(p, low);
    StoreWord(p + 8, high);
  }
  static Bytes16 Repeat(char c) {
    const std::uint64_t word = kOnes * static_cast<unsigned char>(c);
    return {word, word};
  }
  static Bytes16 Zero() { return {0, 0}; }

  Bytes16 operator==(Bytes16 other) const {
    return {ZeroBytes(low ^ other.low), ZeroBytes(high ^ other.high)};
  }
  Bytes16 operator|(Bytes16 other) const { return {low | other.low, high | other.high}; }
  Bytes16 operator&(Bytes16 other) const { return {low & other.low, high & other.high}; }
  // Byte by byte, wrapping: no borrow crosses into the next byte.
  Bytes16 operator-(Bytes16 other) const {
    return {Subtract(low, other.low), Subtract(high, other.high)};
  }

  // Bit i is the top bit of byte i.
  unsigned BitMask() const { return TopBits(low) | (TopBits(high) << 8); }
  // The sixteen bytes as unsigned numbers, added.
  std::uint64_t Sum() const { return WordSum(low) + WordSum(high); }

 private:
  // Byte 0 of the word is the first of the eight at p, whatever the machine's byte order.
  static std::uint64_t LoadWord(const char* p) {
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&word, p, 8);
    } else {
      for (int i = 7; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(p[i]);
    }
    return word;
  }
  static void StoreWord(char* p, std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(p, &word, 8);
    } else {
      for (int i = 0; i < 8; ++i, word >>= 8) p[i] = static_cast<char>(word & 0xFF);
    }
  }
  // 0xFF where a byte of word is zero, 0 elsewhere; exact, as no carry leaves its byte.
  static std::uint64_t ZeroBytes(std::uint64_t word) {
    const std::uint64_t nonZero = ((word & kLows) + kLows) | word;
    return ((~nonZero & kHighs) >> 7) * 0xFF;
  }
  static std::uint64_t Subtract(std::uint64_t a, std::uint64_t b) {
    return ((a | kHighs) - (b & kLows)) ^ ((a ^ ~b) & kHighs);
  }
  // The top bits of the eight bytes gathered into the word's top byte, byte 0's lowest.
  static unsigned TopBits(std::uint64_t word) {
    return static_cast<unsigned>((((word & kHighs) >> 7) * 0x0102040810204080ULL) >> 56);
  }
  static std::uint64_t WordSum(std::uint64_t word) {
    constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFULL;
    const std::uint64_t pairs = (word & kEvenBytes) + ((word >> 8) & kEvenBytes);
    return (pairs * 0x0001000100010001ULL) >> 48;
  }
};

#ifdef QUARVEL_SSE2_KERNELS
template <>
struct Bytes16<Sse2Isa> {
  __m128i bytes;

  static Bytes16 Load(const char* p) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
  }
  void Store(char* p) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), bytes); }
  static Bytes16 Repeat(char c) { return {_mm_set1_epi8(c)}; }
  static Bytes16 Zero() { return {_mm_setzero_si128()}; }

  Bytes16 operator==(Bytes16 other) const { return {_mm_cmpeq_epi8(bytes, other.bytes)}; }
  Bytes16 operator|(Bytes16 other) const { return {_mm_or_si128(bytes, other.bytes)}; }
  Bytes16 operator&(Bytes16 other) const { return {_mm_and_si128(bytes, other.bytes)}; }
  Bytes16 operator-(Bytes16 other) const { return {_mm_sub_epi8(bytes, other.bytes)}; }

  unsigned BitMask() const { return static_cast<unsigned>(_mm_movemask_epi8(bytes)); }
  std::uint64_t Sum() const {
    const __m128i sums = _mm_sad_epu8(bytes, _mm_setzero_si128());
    return static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<std::uint64_t>(_mm_extract_epi16(sums, 4));
  }
};

using NativeIsa = Sse2Isa;
#else
using NativeIsa = PortableIsa;
#endif

// The machine has a vector unit for the kernels: a 64-byte mask then costs less than a byte
// loop, which decides how far ahead the line reader looks.
inline constexpr bool kVectorKernels = !std::is_same_v<NativeIsa, PortableIsa>;

}  // namespace quarvel
