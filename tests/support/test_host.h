// A host for tests: records what a run tells its front end and answers its questions as told.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/conversion_host.h"

namespace quarvel::test {

struct RecordedMessage {
  MessageKind kind;
  std::string text;
};

class RecordingHost : public ConversionHost {
 public:
  void StageChanged(RunStage stage, std::string_view text) override {
    stages.push_back(stage);
    stageTexts.emplace_back(text);
  }
  void Progress(std::int64_t lineIndex, std::int64_t lineCount, double fraction) override {
    lastLineIndex = lineIndex;
    lastLineCount = lineCount;
    lastFraction = fraction;
  }
  void CoordinatesRead(std::int64_t pairs) override { coordinateReports.push_back(pairs); }
  void Message(MessageKind kind, std::string_view text) override {
    messages.push_back({kind, std::string(text)});
  }
  std::string AskOutputDirectory(std::string_view missing) override {
    ++outputDirectoryQuestions;
    return replacementDirectory.value_or(std::string(missing));
  }
  std::optional<std::string> AskShortName(std::string_view inputName) override {
    shortNameQuestions.emplace_back(inputName);
    return shortName;
  }

  std::vector<RunStage> stages;
  std::vector<std::string> stageTexts;
  std::vector<std::int64_t> coordinateReports;
  std::vector<RecordedMessage> messages;
  std::vector<std::string> shortNameQuestions;
  std::int64_t lastLineIndex = -1;
  std::int64_t lastLineCount = -1;
  double lastFraction = -1;
  int outputDirectoryQuestions = 0;
  std::optional<std::string> replacementDirectory;
  std::optional<std::string> shortName;
};

// A fresh, empty directory under the system's temporary folder, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& content);

// Runs a conversion of inputs (converted in the order given) into outputDir.
RunOutcome Convert(RecordingHost& host, const std::vector<std::filesystem::path>& inputs,
                   const std::filesystem::path& outputDir, Product product = Product::Topo,
                   bool departedMembers = false, Conversion* reuse = nullptr);

// Expects every file of expectedDir to exist in actualDir with the same bytes.
// With expectFiles false (a failed run's), expects neither directory to hold anything.
void ExpectSameFiles(const std::filesystem::path& expectedDir,
                     const std::filesystem::path& actualDir, bool expectFiles = true);

// The values of one MID row: split at commas outside double quotes, inner "" as one quote.
std::vector<std::string> SplitMidRow(std::string_view row);

// Paths of the checked-in fixtures and of the sample data in tests/data (real and synthetic
// OS MasterMap files published by other projects; tests/data/README.md says where from).
std::filesystem::path Fixture(const std::string& relative);
std::filesystem::path SampleData(const std::string& relative);

}  // namespace quarvel::test
