/*
 * Shares one terminal line between progress and messages: progress redraws it in place after a
 * carriage return, while messages and the closing stages blank it first, so that their text starts
 * on an empty line. The width of the text on show links the two, and is zero when there is none.
 */
#include "cli/terminal_host.h"

#include <algorithm>
#include <cstdio>

namespace quarvel {

void TerminalHost::StageChanged(RunStage stage, std::string_view text) {
  // A new scan must not begin by showing the coordinate count of the one before.
  if (stage == RunStage::ScanStarted) pairs_ = 0;
  if (stage == RunStage::ClosingFiles || stage == RunStage::Failed ||
      stage == RunStage::Completed) {
    ClearProgressLine();
  }
  (void)text;
}

void TerminalHost::Progress(std::int64_t lineIndex, std::int64_t lineCount, double fraction) {
  if (!showProgress_) return;
  const auto now = std::chrono::steady_clock::now();
  // At most ten draws a second; an update that comes sooner is dropped, not kept for later.
  if (now - lastDraw_ < std::chrono::milliseconds(100)) return;
  lastDraw_ = now;
  // Without a line count the fraction, from 0 to 1, stands in: 0.25 shows as 25.0, as 250 of 1000
  // lines would.
  const double percent =
      lineCount > 0 ? 100.0 * static_cast<double>(lineIndex) / static_cast<double>(lineCount)
                    : 100.0 * fraction;
  char line[96];
  const int length =
      std::snprintf(line, sizeof line, "Translation progress: %5.1f %%   Coordinates read: %lld",
                    percent, static_cast<long long>(pairs_));
  // snprintf returns the length the whole text needs, which can exceed the buffer, or a negative
  // value on failure.
  const std::size_t width =
      std::min(length > 0 ? static_cast<std::size_t>(length) : 0, sizeof line - 1);
  // Spaces, not an erase sequence, cover a longer line before: a Windows console shows
  // such sequences as text.
  out_ << '\r' << std::string_view(line, width)
       << std::string(progressWidth_ > width ? progressWidth_ - width : 0, ' ') << std::flush;
  // The padding is not counted, being blank already.
  progressWidth_ = width;
}

void TerminalHost::ClearProgressLine() {
  // With progress off the width stays zero, so no carriage returns get into redirected output.
  if (progressWidth_ == 0) return;
  out_ << '\r' << std::string(progressWidth_, ' ') << '\r' << std::flush;
  progressWidth_ = 0;
}

void TerminalHost::Message(MessageKind kind, std::string_view text) {
  ClearProgressLine();
  if (kind == MessageKind::LongName) {
    // Nobody is here to give a shorter name: the name is kept, and the user told why it matters.
    out_ << "warning: layer set name longer than 30 characters, which MapInfo may cut on "
            "import; the name is kept: "
         << text << '\n'
         << std::flush;
    return;
  }
  out_ << (kind == MessageKind::Error ? "error: " : "warning: ") << text << '\n' << std::flush;
}

std::string TerminalHost::AskOutputDirectory(std::string_view missingDirectory) {
  return std::string(missingDirectory);
}

std::optional<std::string> TerminalHost::AskShortName(std::string_view /*inputName*/) {
  return std::nullopt;
}

}  // namespace quarvel
