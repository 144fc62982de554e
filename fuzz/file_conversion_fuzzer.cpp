// The file paths of a conversion: one arbitrary input written to a file and converted as one
// product (chosen when the target is built) into files, with the departed members list on.
// (The conversions themselves are searched far faster in memory: conversion_fuzzer.cpp.) Whatever
// the bytes, the run must end as completed or failed with a cause: a crash, a hang, a sanitizer
// report or any exception other than the run's own failure is a finding. The input is converted a
// second time on several cores in small parts, which must end the same way and write the same
// bytes.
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
#include "fuzz_support.h"
#include "parallel/part_scanner.h"

#ifndef QUARVEL_FUZZ_PRODUCT
#error "QUARVEL_FUZZ_PRODUCT must name the product to convert as"
#endif

namespace {

using quarvel::SilentHost;
using quarvel::fuzz::Check;
using quarvel::fuzz::ReadAll;

// The engine reads files by name, so each input goes through a file in a private folder,
// in memory where the system offers a memory file system.
struct Workspace {
  Workspace() {
    const std::filesystem::path shm = "/dev/shm";
    std::error_code error;
    const auto base =
        std::filesystem::is_directory(shm, error) ? shm : std::filesystem::temp_directory_path();
    folder = base / ("quarvel-fuzz-" + std::to_string(::getpid()));
    parts = folder / "parts";
    std::filesystem::create_directories(parts);
    input = (folder / "input.gml").string();
  }
  ~Workspace() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::filesystem::path folder;
  std::filesystem::path parts;  // outputs of the conversion in parts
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

quarvel::RunOutcome Convert(quarvel::Conversion& conversion, const Workspace& workspace,
                            const std::filesystem::path& outputs) {
  conversion.Settings.files = {workspace.input};
  conversion.Settings.outputDirectory = outputs.string();
  conversion.Settings.product = quarvel::Product::QUARVEL_FUZZ_PRODUCT;
  conversion.Settings.departedMembers = true;
  conversion.ResetRunTotals();
  return conversion.ConvertFiles();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Workspace workspace;
  WriteInput(workspace.input, data, size);

  // One conversion serves every input, as one window serves many runs; a fresh one per input
  // would spend most of the time allocating its output buffers.
  static SilentHost host;
  static quarvel::Conversion conversion(host);
  const quarvel::RunOutcome outcome = Convert(conversion, workspace, workspace.folder);

  // Parts of a few dozen bytes put cuts between nearly all features.
  static quarvel::Conversion inParts(host);
  static quarvel::PartScanner parts(2);
  parts.SetPartBytes(size > 0 ? 1 + data[size / 2] % 97 : 1);
  inParts.Settings.scanStrategy = &parts;
  const quarvel::RunOutcome partsOutcome = Convert(inParts, workspace, workspace.parts);

  quarvel::fuzz::CheckRunsAgree(outcome, conversion.Stats(), partsOutcome, inParts.Stats(),
                                workspace.input);
  for (const auto& entry : std::filesystem::directory_iterator(workspace.folder)) {
    if (!entry.is_regular_file() || entry.path().string() == workspace.input) continue;
    Check(ReadAll(entry.path()) == ReadAll(workspace.parts / entry.path().filename()),
          "the run in parts writes other bytes than the serial run");
  }
  return 0;
}
