// Converts one arbitrary input as one product (chosen when the target is built), with the
// departed members list on. Whatever the bytes, the run must end as completed or failed with a
// cause: a crash, a hang, a sanitizer report or any exception other than the run's own failure
// is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/conversion.h"
#include "engine/conversion_host.h"

#ifndef QUARVEL_FUZZ_PRODUCT
#error "QUARVEL_FUZZ_PRODUCT must name the product to convert as"
#endif

namespace {

class QuietHost final : public quarvel::ConversionHost {
 public:
  void StageChanged(quarvel::RunStage, std::string_view) override {}
  void Progress(std::int64_t, std::int64_t, double) override {}
  void CoordinatesRead(std::int64_t) override {}
  void Message(quarvel::MessageKind, std::string_view) override {}
  std::string AskOutputDirectory(std::string_view missing) override { return std::string(missing); }
  std::optional<std::string> AskShortName(std::string_view) override { return std::nullopt; }
};

// The engine reads files by name, so each input goes through a file in a private folder,
// in memory where the system offers a memory file system.
struct Workspace {
  Workspace() {
    const std::filesystem::path shm = "/dev/shm";
    std::error_code error;
    const auto base =
        std::filesystem::is_directory(shm, error) ? shm : std::filesystem::temp_directory_path();
    folder = base / ("quarvel-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    input = (folder / "input.gml").string();
  }
  ~Workspace() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::filesystem::path folder;
  std::string input;
};

void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) ||
      std::fclose(file) != 0) {
    std::perror("quarvel fuzz: cannot write the input file");
    std::abort();
  }
}

// A finding the sanitizers cannot see: the run's outcome contradicts itself.
void Check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "quarvel fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Workspace workspace;
  WriteInput(workspace.input, data, size);

  // One conversion serves every input, as one window serves many runs; a fresh one per input
  // would spend most of the time allocating its output buffers.
  static QuietHost host;
  static quarvel::Conversion conversion(host);
  conversion.Settings.files = {workspace.input};
  conversion.Settings.outputDirectory = workspace.folder.string();
  conversion.Settings.product = quarvel::Product::QUARVEL_FUZZ_PRODUCT;
  conversion.Settings.departedMembers = true;
  const quarvel::RunOutcome outcome = conversion.ConvertFiles();

  if (outcome.completed) {
    Check(!outcome.resultText.empty(), "a completed run without a result line");
    Check(outcome.failedFile.empty(), "a completed run that names a failed file");
  } else {
    Check(outcome.failedFile == workspace.input, "a failed run that names no failed file");
    Check(!outcome.failureCause.empty(), "a failed run without a cause");
  }
  return 0;
}
