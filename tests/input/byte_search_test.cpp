#include "input/byte_search.h"

#include <gtest/gtest.h>

#include <string>

namespace quarvel {
namespace {

// The sixteen-byte searches against the library's own, on texts of every length around the
// block size and with the sought bytes at every place, including the overlapping last block.
TEST(ByteSearchTest, SearchesAgreeWithTheLibraryOnEveryLengthAndPlace) {
  for (std::size_t size = 0; size <= 40; ++size) {
    for (std::size_t place = 0; place <= size; ++place) {
      std::string text(size, 'a');
      if (place < size) text[place] = '<';
      if (place + 1 < size) text[place + 1] = '/';
      for (std::size_t from = 0; from <= size + 1; ++from) {
        const std::string_view view(text);
        EXPECT_EQ(FindChar(view, '<', from), view.find('<', from))
            << "size " << size << " place " << place << " from " << from;
        EXPECT_EQ(FindEndTag(view, from), view.find("</", from))
            << "size " << size << " place " << place << " from " << from;
      }
    }
  }
  // A "<" without "/" is passed over.
  EXPECT_EQ(FindEndTag("a<b<c</d", 0), 5U);
  EXPECT_EQ(FindEndTag("a<", 0), std::string_view::npos);
}

TEST(ByteSearchTest, ComparisonsAgreeWithTheLibraryOnEveryLengthAndDifference) {
  for (std::size_t size = 0; size <= 40; ++size) {
    const std::string a(size, 'x');
    EXPECT_TRUE(SameBytes(a.data(), a.data(), size));
    for (std::size_t place = 0; place < size; ++place) {
      std::string b = a;
      b[place] = 'y';
      EXPECT_FALSE(SameBytes(a.data(), b.data(), size)) << "size " << size << " place " << place;
      EXPECT_EQ(StartsWith(b, a.substr(0, place)), true);
      EXPECT_EQ(StartsWith(b, a.substr(0, place + 1)), false);
    }
  }
  EXPECT_FALSE(StartsWith("ab", "abc"));
}

}  // namespace
}  // namespace quarvel
