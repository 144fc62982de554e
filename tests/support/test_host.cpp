/*
 * Shared ground for the conversion tests: scratch directories, whole-file reading and writing,
 * running a conversion, and checking its output. Convert fills in the settings and runs;
 * ExpectSameFiles then compares two output directories byte for byte through ReadFile. Fixture and
 * SampleData resolve names against directories set at compile time.
 */
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace quarvel::test {

TempDir::TempDir() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("quarvel-test-" + std::to_string(random()));
    // create_directory returns false when the directory already exists, so a name in use leads to
    // another draw and each TempDir owns a new directory. Other failures throw.
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Removing entries needs write permission on the directory, which a test may have taken away.
  // The error_code overloads keep filesystem errors from being thrown out of the destructor.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

// Binary mode keeps line endings as they are on disk. A file that cannot be opened reads as an
// empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

RunOutcome Convert(RecordingHost& host, const std::vector<std::filesystem::path>& inputs,
                   const std::filesystem::path& outputDir, Product product, bool departedMembers,
                   Conversion* reuse) {
  Conversion own(host);
  Conversion& conversion = reuse != nullptr ? *reuse : own;
  // A reused conversion still holds the files of its last run, so the list is emptied before the
  // new inputs are added. When reuse is given, it runs with the host it already has, and the host
  // argument serves only the idle local one.
  conversion.Settings.files.clear();
  for (const auto& input : inputs) conversion.Settings.files.push_back(input.string());
  conversion.Settings.outputDirectory = outputDir.string();
  conversion.Settings.product = product;
  conversion.Settings.departedMembers = departedMembers;
  return conversion.ConvertFiles();
}

void ExpectSameFiles(const std::filesystem::path& expectedDir,
                     const std::filesystem::path& actualDir, bool expectFiles) {
  if (!expectFiles) {
    // A failed file leaves nothing of its own, in either run.
    for (const auto& dir : {expectedDir, actualDir}) {
      for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        ADD_FAILURE() << "a failed run left " << entry.path();
      }
    }
    return;
  }
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(expectedDir)) {
    const auto name = entry.path().filename();
    const auto actual = actualDir / name;
    // ASSERT_TRUE leaves only this function, so the calling test goes on after a missing file.
    ASSERT_TRUE(std::filesystem::exists(actual)) << "missing output " << actual;
    EXPECT_EQ(ReadFile(actual), ReadFile(entry.path())) << "output differs: " << name;
    ++compared;
  }
  // Without this check an empty expectedDir would pass with nothing compared.
  EXPECT_GT(compared, 0) << "no expected files in " << expectedDir;
}

// Commas inside quotes belong to the value, and a doubled quote there stands for one: "a ""b"",
// c",5 gives a "b", c and 5. The doubled quote must be tested before the single one, which would
// otherwise end the quoted part. An empty row gives one empty value.
std::vector<std::string> SplitMidRow(std::string_view row) {
  std::vector<std::string> values(1);
  bool quoted = false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const char c = row[i];
    if (quoted && c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
      values.back().push_back('"');
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      values.emplace_back();
    } else {
      values.back().push_back(c);
    }
  }
  return values;
}

std::filesystem::path Fixture(const std::string& relative) {
  return std::filesystem::path(QUARVEL_FIXTURES) / relative;
}

std::filesystem::path SampleData(const std::string& relative) {
  return std::filesystem::path(QUARVEL_SAMPLE_DATA) / relative;
}

}  // namespace quarvel::test
