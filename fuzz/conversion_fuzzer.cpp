// Converts one arbitrary input as one product (chosen when the target is built), with the
// departed members list on, read from memory and written to memory: no file is touched, so
// the search spends its time in the conversion. Whatever the bytes, the run must end as
// completed or failed with a cause: a crash, a hang, a sanitizer report or any exception
// other than the run's own failure is a finding. The input is converted a second time on
// several cores in small parts, which must end the same way and write the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion.h"
#include "fuzz_support.h"
#include "input/byte_source.h"
#include "parallel/part_scanner.h"

#ifndef QUARVEL_FUZZ_PRODUCT
#error "QUARVEL_FUZZ_PRODUCT must name the product to convert as"
#endif

namespace {

using quarvel::fuzz::Check;

quarvel::RunOutcome Convert(quarvel::Conversion& conversion,
                            const quarvel::fuzz::MemoryInput& input,
                            std::vector<quarvel::TextBlock>& outputs) {
  const std::string_view bytes = input.bytes;
  // Every other input has its lines counted before the scan, as a window's run does; the
  // count is a pass of its own, and the statistics must not depend on it.
  conversion.Settings.lineProgress = bytes.size() % 2 == 0;
  // A line limit of a few hundred bytes to some kilobytes reads some coordinate lists in
  // pieces and refuses other long lines, as lines of megabytes are in real runs.
  conversion.Settings.lineLimit =
      256 + (bytes.empty() ? 0 : static_cast<unsigned char>(bytes[bytes.size() / 3]) % 8) * 1024;
  conversion.Settings.files = {quarvel::fuzz::kInputName};
  conversion.Settings.product = quarvel::Product::QUARVEL_FUZZ_PRODUCT;
  conversion.Settings.departedMembers = true;
  conversion.Settings.inputs = &input;
  conversion.Settings.memoryOutputs = &outputs;
  conversion.ResetRunTotals();
  const quarvel::RunOutcome outcome = conversion.ConvertFiles();
  conversion.TakeOutputs(outputs);
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static quarvel::fuzz::MemoryInput input;
  input.bytes = {reinterpret_cast<const char*>(data), size};

  // One conversion serves every input, as one window serves many runs; a fresh one per input
  // would spend most of the time allocating its output buffers.
  static quarvel::SilentHost host;
  static quarvel::Conversion conversion(host);
  static std::vector<quarvel::TextBlock> serialOutputs;
  const quarvel::RunOutcome outcome = Convert(conversion, input, serialOutputs);

  // Parts of a few dozen bytes put cuts between nearly all features; a long input is cut
  // into eight parts at most, which keeps cuts in every kind of place at a fraction of the
  // time.
  static quarvel::Conversion inParts(host);
  static std::vector<quarvel::TextBlock> partsOutputs;
  static quarvel::PartScanner parts(2);
  parts.SetPartBytes(std::max<std::size_t>(size > 0 ? 1 + data[size / 2] % 97 : 1, size / 8));
  inParts.Settings.scanStrategy = &parts;
  const quarvel::RunOutcome partsOutcome = Convert(inParts, input, partsOutputs);

  quarvel::fuzz::CheckRunsAgree(outcome, conversion.Stats(), partsOutcome, inParts.Stats(),
                                quarvel::fuzz::kInputName);
  Check(serialOutputs.size() == partsOutputs.size(),
        "the run in parts writes other files than the serial run");
  for (std::size_t i = 0; i < serialOutputs.size(); ++i) {
    Check(serialOutputs[i].View() == partsOutputs[i].View(),
          "the run in parts writes other bytes than the serial run");
  }
  return 0;
}
