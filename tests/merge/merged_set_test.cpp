#include "merge/merged_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mif/mif_format.h"
#include "support/test_host.h"

namespace quarvel {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TextBlock BlockOf(const std::string& text) {
  TextBlock block;
  block.bytes = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(block.bytes.get(), text.data(), text.size());
  block.size = block.capacity = text.size();
  return block;
}

// A layer file of one chunk: a .mif starts with a header that only the set's first chunk
// keeps.
std::string ChunkFile(const OutputFileName& file, const std::string& body) {
  if (file.role != FileRole::Mif) return body;
  std::string text = "Version 300";
  text.append(kLineEnd).append(MifHeaderEnd()).append(body);
  return text;
}

// The same chunks with the same ranges left out make the same set whether a chunk was staged
// on disk (copied file to file) or kept in memory: ranges at the start of the body, side by
// side, and up to the end, and a chunk whose ranges leave nothing.
TEST(MergedSet, LeavesOutTheSameRangesFromDiskAndFromMemory) {
  TempDir dir;
  const auto files = OutputFilesOf(Product::Topo);
  const std::string body = "0123456789abcdefghij";
  const std::vector<std::vector<ByteRange>> bodySkips = {
      {}, {{0, 3}, {3, 5}, {10, 12}}, {{15, 20}}, {{0, 20}}};
  for (const bool onDisk : {true, false}) {
    SCOPED_TRACE(onDisk ? "on disk" : "in memory");
    const fs::path out = dir / (onDisk ? "disk" : "memory");
    fs::create_directory(out);
    MergedSet set((out / "set").string(), Product::Topo);
    for (std::size_t chunk = 0; chunk < bodySkips.size(); ++chunk) {
      SkipLists skip(files.size());
      std::vector<TextBlock> blocks;
      const std::string staged = (out / ("chunk" + std::to_string(chunk))).string();
      for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string text = ChunkFile(files[i], body);
        const std::uint64_t start = text.size() - body.size();
        for (const ByteRange& range : bodySkips[chunk]) {
          skip[i].push_back({start + range.start, start + range.end});
        }
        WriteFile(staged + std::string(files[i].suffix), text);
        blocks.push_back(BlockOf(text));
      }
      if (onDisk) {
        set.Append(staged, skip);
      } else {
        set.Append(blocks, skip);
      }
    }
    set.Finish(nullptr);
    for (const OutputFileName& file : files) {
      std::string expected;
      if (file.role != FileRole::Spill) {
        expected = ChunkFile(file, body);
        expected.append("56789cdefghij").append("0123456789abcde");
      }
      EXPECT_EQ(ReadFile(out / ("set" + std::string(file.suffix))), expected) << file.suffix;
      EXPECT_FALSE(fs::exists(out / ("set" + std::string(file.suffix) + ".part")));
    }
  }
}

// A staged chunk larger than the read window: short runs that cross the window's end, and
// runs of a window or more, which the system copies, leave out exactly the ranges asked.
TEST(MergedSet, LeavesOutRangesAcrossTheReadWindowAndAroundLongCopies) {
  TempDir dir;
  const auto files = OutputFilesOf(Product::Topo);
  constexpr std::uint64_t kWindow = MergedSet::kWindowBytes;
  std::string body(2 * kWindow + 200, ' ');
  // Every byte told from its neighbours, so that a run read from the wrong place shows.
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i * 7 % 26);
  const std::vector<ByteRange> bodySkips = {
      {100, 200}, {kWindow - 100, kWindow - 50}, {kWindow + 50, kWindow + 60}};
  std::string kept;
  std::uint64_t at = 0;
  for (const ByteRange& range : bodySkips) {
    kept.append(body, at, range.start - at);
    at = range.end;
  }
  kept.append(body, at);

  MergedSet set((dir / "set").string(), Product::Topo);
  for (std::size_t chunk = 0; chunk < 2; ++chunk) {
    SkipLists skip(files.size());
    const std::string staged = (dir / ("chunk" + std::to_string(chunk))).string();
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string text = ChunkFile(files[i], body);
      const std::uint64_t start = text.size() - body.size();
      for (const ByteRange& range : bodySkips) {
        if (chunk == 1) skip[i].push_back({start + range.start, start + range.end});
      }
      WriteFile(staged + std::string(files[i].suffix), text);
    }
    set.Append(staged, skip);
  }
  set.Finish(nullptr);
  for (const OutputFileName& file : files) {
    if (file.role == FileRole::Spill) continue;
    const std::string written = ReadFile(dir / ("set" + std::string(file.suffix)));
    EXPECT_TRUE(written == ChunkFile(file, body) + kept) << file.suffix;
  }
}

}  // namespace
}  // namespace quarvel
