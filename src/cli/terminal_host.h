// The command line's side of a conversion: progress on a terminal, messages on standard
// error, and the run's two questions answered without asking.
#pragma once

#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>

#include "engine/conversion_host.h"

namespace quarvel {

class TerminalHost final : public ConversionHost {
 public:
  explicit TerminalHost(bool showProgress, std::ostream& out = std::cerr)
      : showProgress_(showProgress), out_(out) {}

  void StageChanged(RunStage stage, std::string_view text) override;
  void Progress(std::int64_t lineIndex, std::int64_t lineCount, double fraction) override;
  void CoordinatesRead(std::int64_t pairs) override { pairs_ = pairs; }
  void Message(MessageKind kind, std::string_view text) override;
  std::string AskOutputDirectory(std::string_view missingDirectory) override;
  std::optional<std::string> AskShortName(std::string_view inputName) override;

 private:
  void ClearProgressLine();

  bool showProgress_;
  std::ostream& out_;
  // Characters of the progress line now shown, which the next line or the clearing covers.
  std::size_t progressWidth_ = 0;
  std::int64_t pairs_ = 0;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace quarvel
