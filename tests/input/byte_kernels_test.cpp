// Each kernel on every instruction set built against a plain reference, on the same bytes:
// every length and start around the 16- and 64-byte blocks, with the byte sought at every place.
#include "input/byte_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {
namespace {

// The lengths around the block edges, and a few starts so the blocks are loaded unaligned.
std::vector<std::size_t> Lengths() {
  std::vector<std::size_t> lengths;
  for (std::size_t length = 0; length <= 140; ++length) lengths.push_back(length);
  for (std::size_t edge : {255 * 16, 256 * 16, 257 * 16}) {
    for (std::size_t near = edge - 2; near <= edge + 2; ++near) lengths.push_back(near);
  }
  return lengths;
}
constexpr std::size_t kStarts[] = {0, 1, 7, 15};

// What a kernel is tried on: text, whose bytes hold the sought byte (or text) at place only
// (npos: nowhere) and again at second when that is before the text's end.
struct Probe {
  std::string_view text;
  std::size_t place;
};

// Filler with no byte any kernel looks for, then what is sought put at place and once more
// further on, to show that the first is found. What is sought may run on past the text's end
// into the bytes behind it, which a kernel must not see.
std::string_view Lay(std::string& storage, std::size_t start, std::size_t length, std::size_t place,
                     std::string_view sought) {
  storage.assign(start + length + 64, 'x');
  for (std::size_t i = 0; i < storage.size(); ++i) storage[i] = "abc0123.<"[i % 9];
  std::string_view text(storage.data() + start, length);
  auto put = [&](std::size_t at) {
    if (at < length) sought.copy(storage.data() + start + at, sought.size());
  };
  if (place != std::string_view::npos) {
    put(place);
    put(place + 19);
  }
  return text;
}

struct KernelCase {
  const char* name;
  std::string_view sought;
  std::function<void(const Probe&)> check;
};

// Runs check for every instruction set built, each named for the failure it reports.
template <typename Check>
void ForEachIsa(const Check& check) {
  check.template operator()<PortableIsa>("portable");
#ifdef QUARVEL_SSE2_KERNELS
  check.template operator()<Sse2Isa>("SSE2");
#endif
}

// The line ends at its first CR or LF, or with the text.
void CheckFindLineEnd(const Probe& probe) {
  const char* begin = probe.text.data();
  const char* end = begin + probe.text.size();
  const std::size_t found = probe.text.find_first_of("\r\n");
  const char* expected = found == std::string_view::npos ? end : begin + found;
  ForEachIsa([&]<typename Isa>(const char* isa) {
    EXPECT_EQ(FindLineEnd<Isa>(begin, end), expected) << isa;
  });
}

// The tuple ends at its first separator; its comma is the first before that.
void CheckScanTuple(const Probe& probe) {
  const char* begin = probe.text.data();
  const char* end = begin + probe.text.size();
  const std::size_t stop = probe.text.find_first_of(" \t\r\n");
  const char* expectedEnd = stop == std::string_view::npos ? end : begin + stop;
  const std::size_t comma = probe.text.substr(0, expectedEnd - begin).find(',');
  const char* expectedComma = comma == std::string_view::npos ? nullptr : begin + comma;
  ForEachIsa([&]<typename Isa>(const char* isa) {
    const char* foundComma = begin;  // set afresh
    EXPECT_EQ(ScanTuple<Isa>(begin, end, foundComma), expectedEnd) << isa;
    EXPECT_EQ(foundComma, expectedComma) << isa;
  });
}

// The value ends at the first "</" at or after its start; its flags are of the bytes before.
void CheckScanElementValue(const Probe& probe) {
  const std::string_view line = probe.text;
  for (std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{17}, line.size()}) {
    if (from > line.size()) continue;
    ElementValueShape expected;
    const std::size_t end = line.find("</", from);
    if (end != std::string_view::npos) {
      const std::string_view value = line.substr(from, end - from);
      expected.end = end;
      expected.entity = value.find('&') != std::string_view::npos;
      expected.nonAscii = std::any_of(value.begin(), value.end(),
                                      [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    }
    ForEachIsa([&]<typename Isa>(const char* isa) {
      const ElementValueShape found = ScanElementValue<Isa>(line, from);
      EXPECT_EQ(found.end, expected.end) << isa << " from " << from;
      EXPECT_EQ(found.entity, expected.entity) << isa << " from " << from;
      EXPECT_EQ(found.nonAscii, expected.nonAscii) << isa << " from " << from;
    });
  }
}

const KernelCase kKernels[] = {
    {"FindLineEnd, LF", "\n", CheckFindLineEnd},
    {"FindLineEnd, CR", "\r", CheckFindLineEnd},
    {"LineEndMask64", "\r\n",
     [](const Probe& probe) {
       if (probe.text.size() < 64) return;
       std::uint64_t expected = 0;
       for (std::size_t i = 0; i < 64; ++i) {
         if (probe.text[i] == '\n' || probe.text[i] == '\r') expected |= std::uint64_t{1} << i;
       }
       ForEachIsa([&]<typename Isa>(const char* isa) {
         EXPECT_EQ(LineEndMask64<Isa>(probe.text.data()), expected) << isa;
       });
     }},
    {"CountLineEnds", "\r\n\n",
     [](const Probe& probe) {
       const auto lf = std::count(probe.text.begin(), probe.text.end(), '\n');
       const auto cr = std::count(probe.text.begin(), probe.text.end(), '\r');
       // Every byte a line end: more than a byte-wide counter holds, over long texts.
       const std::string dense(probe.text.size(), '\n');
       ForEachIsa([&]<typename Isa>(const char* isa) {
         std::int64_t denseLf = 0;
         std::int64_t denseCr = 0;
         CountLineEnds<Isa>(dense.data(), dense.size(), denseLf, denseCr);
         EXPECT_EQ(denseLf, static_cast<std::int64_t>(dense.size())) << isa;
         std::int64_t countedLf = 5;  // added to, not set
         std::int64_t countedCr = 7;
         CountLineEnds<Isa>(probe.text.data(), probe.text.size(), countedLf, countedCr);
         EXPECT_EQ(countedLf, lf + 5) << isa;
         EXPECT_EQ(countedCr, cr + 7) << isa;
       });
     }},
    // Passing LFs by their count: the text as laid, and one with an LF every other byte, so
    // that the count runs out inside a block of 64 as well as between blocks.
    {"SkipLineFeeds", "\n\n",
     [](const Probe& probe) {
       std::string dense(probe.text);
       for (std::size_t i = 0; i < dense.size(); i += 2) dense[i] = '\n';
       for (const std::string_view text : {probe.text, std::string_view(dense)}) {
         for (std::uint64_t count : {0, 1, 2, 3, 4, 40, 70}) {
           std::uint64_t expectedLeft = count;
           std::size_t expected = 0;
           for (std::size_t i = 0; i < text.size() && expectedLeft > 0; ++i) {
             if (text[i] == '\n') {
               expected = i + 1;
               --expectedLeft;
             }
           }
           ForEachIsa([&]<typename Isa>(const char* isa) {
             std::uint64_t left = count;
             const char* after = SkipLineFeeds<Isa>(text.data(), text.data() + text.size(), left);
             EXPECT_EQ(static_cast<std::size_t>(after - text.data()), expected)
                 << isa << " count " << count;
             EXPECT_EQ(left, expectedLeft) << isa << " count " << count;
           });
         }
       }
     }},
    {"ScanTuple, a comma then a blank", ",2 ", CheckScanTuple},
    {"ScanTuple, a comma then a tab", ",\t", CheckScanTuple},
    {"ScanTuple, a comma past the separator", "\n,", CheckScanTuple},
    {"CopyTuple", "",
     [](const Probe& probe) {
       // Every length up to the text's end, from the place onwards when there is one.
       const std::size_t from = probe.place == std::string_view::npos ? 0 : probe.place;
       if (from > probe.text.size()) return;
       const std::size_t length = std::min(probe.text.size() - from, kTupleCopy + 3);
       ForEachIsa([&]<typename Isa>(const char* isa) {
         std::string room(length + kTupleCopy, '#');
         CopyTuple<Isa>(room.data(), probe.text.data() + from, length,
                        probe.text.data() + probe.text.size());
         EXPECT_EQ(std::string_view(room).substr(0, length), probe.text.substr(from, length))
             << isa;
       });
     }},
    // The filler's "<" stands before no "/": only the laid "</" ends a value.
    {"ScanElementValue, an entity and a byte beyond ASCII before the end", "&\xC3\xA9</",
     CheckScanElementValue},
    {"ScanElementValue, an entity and a byte beyond ASCII just after the end", "</&\xC3\xA9",
     CheckScanElementValue},
    {"ScanElementValue, a value that is never closed", "&\xC3", CheckScanElementValue},
    {"FindChar", ">",
     [](const Probe& probe) {
       for (std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{17}}) {
         const std::size_t expected = probe.text.find('>', from);
         ForEachIsa([&]<typename Isa>(const char* isa) {
           EXPECT_EQ(FindChar<Isa>(probe.text, '>', from), expected) << isa << " from " << from;
         });
       }
     }},
    // A row's text is quoted for either byte, wherever it stands.
    {"HasEitherChar, a comma", ",",
     [](const Probe& probe) {
       ForEachIsa([&]<typename Isa>(const char* isa) {
         EXPECT_EQ(HasEitherChar<Isa>(probe.text, ',', '"'), probe.place != std::string_view::npos)
             << isa;
       });
     }},
    {"HasEitherChar, a quote", "\"",
     [](const Probe& probe) {
       ForEachIsa([&]<typename Isa>(const char* isa) {
         EXPECT_EQ(HasEitherChar<Isa>(probe.text, ',', '"'), probe.place != std::string_view::npos)
             << isa;
       });
     }},
    {"FindText", "</a:b>",
     [](const Probe& probe) {
       for (std::string_view needle : {"</a:b>", "</", "</a:b>x"}) {
         for (std::size_t from : {std::size_t{0}, std::size_t{3}, std::size_t{20}}) {
           const std::size_t expected = probe.text.find(needle, from);
           ForEachIsa([&]<typename Isa>(const char* isa) {
             EXPECT_EQ(FindText<Isa>(probe.text, needle, from), expected)
                 << isa << ' ' << needle << from;
           });
         }
       }
     }},
    {"FindEitherText", "</a:member>",
     [](const Probe& probe) {
       // The second needle is put behind the first in Lay's second copy when it fits.
       for (const auto& needles :
            {std::pair<std::string_view, std::string_view>{"</a:member>", "</a:m"},
             {"</a:version>", "</a:member>"},
             {"</b>", "</a:member>"}}) {
         // Named, not bound: a lambda below takes them, which clang 14 allows of no binding.
         const std::string_view first = needles.first;
         const std::string_view second = needles.second;
         const std::size_t atFirst = probe.text.find(first);
         const std::size_t atSecond = probe.text.find(second);
         const std::size_t expected = std::min(atFirst, atSecond);
         ForEachIsa([&]<typename Isa>(const char* isa) {
           bool isSecond = false;
           const std::size_t found = FindEitherText<Isa>(probe.text, first, second, 0, isSecond);
           EXPECT_EQ(found, expected) << isa << ' ' << first << " or " << second;
           if (found != std::string_view::npos) {
             EXPECT_EQ(isSecond, atFirst != found) << isa << ' ' << first << " or " << second;
           }
         });
       }
     }},
};

TEST(ByteKernelsTest, EveryInstructionSetAgreesAroundTheBlockEdges) {
  const std::vector<std::size_t> lengths = Lengths();
  std::string storage;
  for (const KernelCase& kernel : kKernels) {
    SCOPED_TRACE(kernel.name);
    for (std::size_t length : lengths) {
      for (std::size_t start : kStarts) {
        // The sought bytes at every place near the block edges, and nowhere.
        std::vector<std::size_t> places = {std::string_view::npos};
        for (std::size_t place = 0; place < length; ++place) {
          if (length > 200 && place > 80 && place + 80 < length) continue;
          places.push_back(place);
        }
        for (std::size_t place : places) {
          const std::string_view text = Lay(storage, start, length, place, kernel.sought);
          SCOPED_TRACE("length " + std::to_string(length) + ", start " + std::to_string(start) +
                       ", place " + std::to_string(place));
          kernel.check(Probe{text, place});
          if (HasFailure()) return;  // one failing case says it; thousands would drown it
        }
      }
    }
  }
}

}  // namespace
}  // namespace quarvel
