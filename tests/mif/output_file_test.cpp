#include "mif/output_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/test_host.h"

namespace quarvel {
namespace {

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

}  // namespace
}  // namespace quarvel
