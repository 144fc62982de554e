#include "mif/output_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "input/conversion_error.h"
#include "support/test_host.h"

namespace quarvel {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A stretch of another file lands between what was written before and after it, whether the
// system copies it (where it can) or it is written from the bytes given.
TEST(OutputFile, CopiedRangeLandsBetweenWrittenText) {
  TempDir dir;
  const std::string source = "0123456789abcdefghij";
  WriteFile(dir / "source", source);
  std::FILE* from = std::fopen((dir / "source").string().c_str(), "rb");
  ASSERT_NE(from, nullptr);
  OutputFile file;
  file.Create((dir / "target").string());
  file.Write("head ");
  file.CopyRange(from, 4, std::string_view(source).substr(4, 10));
  file.WriteLine(" tail");
  file.CopyRange(from, 0, std::string_view(source).substr(0, 2));
  EXPECT_EQ(file.Size(), 5U + 10U + 7U + 2U);
  file.CloseDurably();
  std::fclose(from);
  EXPECT_EQ(ReadFile(dir / "target"), "head 456789abcd tail\r\n01");
}

// A stretch given by its place alone is read from the other file where the system cannot copy
// it: a stream with no file behind it (fmemopen) stands for a system without the copy.
TEST(OutputFile, RangeByPlaceIsCopiedOrReadFromItsFile) {
  TempDir dir;
  std::string source(200000, 'x');
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>('a' + i % 26);
  WriteFile(dir / "source", source);
  std::FILE* onDisk = std::fopen((dir / "source").string().c_str(), "rb");
  ASSERT_NE(onDisk, nullptr);
#ifdef __linux__
  std::FILE* inMemory = fmemopen(source.data(), source.size(), "rb");
#else
  std::FILE* inMemory = std::fopen((dir / "source").string().c_str(), "rb");
#endif
  ASSERT_NE(inMemory, nullptr);
  OutputFile file;
  file.Create((dir / "target").string());
  file.Write("<");
  file.CopyRange(onDisk, 3, std::uint64_t{150000});
  file.Write("|");
  // Longer than the buffer, so that the read goes round more than once.
  file.CopyRange(inMemory, 7, std::uint64_t{140000});
  file.CopyRange(inMemory, 0, std::uint64_t{0});
  file.Write(">");
  EXPECT_EQ(file.Size(), 1U + 150000U + 1U + 140000U + 1U);
  file.Close();
  std::fclose(onDisk);
  std::fclose(inMemory);
  std::string expected = "<";
  expected.append(source, 3, 150000).append("|").append(source, 7, 140000).append(">");
  EXPECT_EQ(ReadFile(dir / "target"), expected);
}

// Gathered texts land after what the buffer holds and before what is written next, in order,
// more of them than one call takes and empty ones among them; in memory as on disk.
TEST(OutputFile, GatheredTextsLandInOrderBetweenWrittenText) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < 2 * OutputFile::kGatherTexts + 3; ++i) {
    texts.push_back(i % 7 == 0 ? std::string() : std::to_string(i) + ",");
  }
  texts.push_back(std::string(3 * OutputFile::kBufferSize, 'y'));
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  std::string expected = "head ";
  for (const std::string& text : texts) expected += text;
  expected += "tail\r\n";
  TempDir dir;
  for (const bool inMemory : {false, true}) {
    SCOPED_TRACE(inMemory ? "in memory" : "on disk");
    OutputFile file;
    if (inMemory) {
      file.CreateInMemory();
    } else {
      file.Create((dir / "target").string());
    }
    file.Write("head ");
    file.WriteGathered(views);
    file.WriteGathered({});
    file.WriteLine("tail");
    EXPECT_EQ(file.Size(), expected.size());
    if (inMemory) {
      TextBlock content;
      file.TakeContent(content, 0);
      EXPECT_EQ(content.View(), expected);
    } else {
      file.Close();
      EXPECT_EQ(ReadFile(dir / "target"), expected);
    }
  }
}

// The buffer starts small and grows: whatever the sizes of the writes around its first size
// and its full size, and whether a long text or a copied stretch reached the file first, the
// file holds exactly what was written, in order, and so does the same file created again.
TEST(OutputFile, WritesAroundTheBuffersGrowthLandInOrder) {
  constexpr std::size_t kFirst = OutputFile::kFirstBufferSize;
  constexpr std::size_t kFull = OutputFile::kBufferSize;
  struct Case {
    const char* name;
    std::vector<std::size_t> writes;  // sizes; 0 copies a stretch of another file
  };
  const Case cases[] = {
      {"header only", {500}},
      {"fills the first size exactly", {kFirst}},
      {"small writes past the first size", std::vector<std::size_t>(300, 37)},
      {"small writes past the full size", std::vector<std::size_t>(5000, 41)},
      {"a text longer than the full size first", {kFull + 3, 10, kFirst}},
      {"a stretch copied before the buffer grew", {20, 0, 7, kFirst, kFull, 5}},
      {"one byte short of each size", {kFirst - 1, 1, kFull - kFirst - 1, 2}},
  };
  TempDir dir;
  const std::string stretch(3000, 's');
  WriteFile(dir / "source", stretch);
  std::FILE* from = std::fopen((dir / "source").string().c_str(), "rb");
  ASSERT_NE(from, nullptr);
  OutputFile file;  // created again for each case, as a conversion's slots are
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string expected;
    file.Create((dir / "target").string());
    for (const std::size_t size : c.writes) {
      if (size == 0) {
        file.CopyRange(from, 0, std::string_view(stretch));
        expected += stretch;
        continue;
      }
      const std::string text(size, static_cast<char>('a' + expected.size() % 26));
      file.Write(text);
      expected += text;
    }
    EXPECT_EQ(file.Size(), expected.size());
    file.Close();
    EXPECT_EQ(ReadFile(dir / "target"), expected);
  }
  std::fclose(from);
}

// A source shorter than the range asked for is a fault, not a short copy.
TEST(OutputFile, RangeByPlacePastTheSourcesEndFails) {
  TempDir dir;
  WriteFile(dir / "source", "short");
  std::FILE* from = std::fopen((dir / "source").string().c_str(), "rb");
  ASSERT_NE(from, nullptr);
  OutputFile file;
  file.Create((dir / "target").string());
  EXPECT_THROW(file.CopyRange(from, 2, std::uint64_t{10}), ConversionError);
  std::fclose(from);
}

// A file filled, read back and emptied over and over (the spill file): each filling is read
// back whole and alone, whether the buffer held it or it reached the disk, a filling within
// what the file may hold never reaches the disk, and an emptied file is empty on the disk too.
TEST(OutputFile, EachFillingIsReadBackAloneWhetherHeldOrOnDisk) {
  TempDir dir;
  const fs::path path = dir / "spill.tmp";
  constexpr std::size_t kHeld = 2 * OutputFile::kBufferSize;
  OutputFile spill;
  spill.Create(path.string(), {}, kHeld);
  struct Filling {
    std::string text;
    bool reachesDisk;
  };
  const Filling fillings[] = {
      {std::string(kHeld + 10, 'a'), true},  {"short", false}, {"", false},
      {std::string(kHeld - 10, 'b'), false}, {"tail", false},  {std::string(kHeld * 3, 'c'), true},
  };
  for (const Filling& filling : fillings) {
    SCOPED_TRACE(filling.text.substr(0, 8) + " of " + std::to_string(filling.text.size()));
    // In pieces, as the batches of a ring come.
    for (std::size_t at = 0; at < filling.text.size(); at += 20000) {
      spill.Write(std::string_view(filling.text).substr(at, 20000));
    }
    EXPECT_EQ(fs::file_size(path) > 0, filling.reachesDisk);
    TempDir outDir;
    OutputFile copy;
    copy.Create((outDir / "copy").string());
    spill.CopyContentTo(copy);
    copy.Close();
    EXPECT_EQ(ReadFile(outDir / "copy"), filling.text);
    spill.Truncate();
    EXPECT_EQ(fs::file_size(path), 0U);
  }
  spill.Close();
  EXPECT_EQ(ReadFile(path), "");
}

}  // namespace
}  // namespace quarvel
