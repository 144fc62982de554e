// What the fuzz targets share: an input held in memory, and the check of what the
// sanitizers cannot see. The host of their runs is the engine's SilentHost.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/conversion.h"
#include "engine/conversion_host.h"
#include "input/byte_source.h"

namespace quarvel::fuzz {

// The name the input goes by; its folder is the working directory, which nothing is written to.
inline constexpr const char* kInputName = "input.gml";

class MemoryInput final : public InputOpener {
 public:
  std::unique_ptr<ByteSource> Open(const std::string&) const override {
    return OpenMemorySource(bytes);
  }
  std::string_view bytes;
};

// The bytes of a file of the workspace; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& path) {
  std::string content;
  if (std::FILE* file = std::fopen(path.string().c_str(), "rb")) {
    char block[65536];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) {
      content.append(block, got);
    }
    std::fclose(file);
  }
  return content;
}

// A finding the sanitizers cannot see: the run's outcome contradicts itself.
inline void Check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "quarvel fuzz: %s\n", what);
    std::abort();
  }
}

// A run ends as completed with its result line, or failed naming the input and a cause; the
// same input converted in parts ends the same way with the same counts.
inline void CheckRunsAgree(const RunOutcome& outcome, const RunCounters& counts,
                           const RunOutcome& partsOutcome, const RunCounters& partsCounts,
                           const std::string& input) {
  if (outcome.completed) {
    Check(!outcome.resultText.empty(), "a completed run without a result line");
    Check(outcome.failedFile.empty(), "a completed run that names a failed file");
  } else {
    Check(outcome.failedFile == input, "a failed run that names no failed file");
    Check(!outcome.failureCause.empty(), "a failed run without a cause");
  }
  Check(partsOutcome.completed == outcome.completed &&
            partsOutcome.failureCause == outcome.failureCause &&
            partsOutcome.resultText == outcome.resultText,
        "the run in parts ends otherwise than the serial run");
  Check(counts == partsCounts, "the run in parts counts otherwise than the serial run");
}

}  // namespace quarvel::fuzz
