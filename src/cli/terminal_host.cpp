#include "cli/terminal_host.h"

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quarvel {

bool StandardErrorIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

void TerminalHost::StageChanged(RunStage stage, std::string_view text) {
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
  if (now - lastDraw_ < std::chrono::milliseconds(100)) return;
  lastDraw_ = now;
  const double percent =
      lineCount > 0 ? 100.0 * static_cast<double>(lineIndex) / static_cast<double>(lineCount)
                    : 100.0 * fraction;
  std::fprintf(stderr, "\rTranslation progress: %5.1f %%   Coordinates read: %lld", percent,
               static_cast<long long>(pairs_));
  std::fflush(stderr);
  progressShown_ = true;
}

void TerminalHost::ClearProgressLine() {
  if (!progressShown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  progressShown_ = false;
}

void TerminalHost::Message(MessageKind kind, std::string_view text) {
  ClearProgressLine();
  if (kind == MessageKind::LongName) {
    // Nobody is here to give a shorter name: the name is kept, and the user told why it matters.
    std::cerr << "warning: layer set name longer than 30 characters, which MapInfo may cut on "
                 "import; the name is kept: "
              << text << '\n';
    return;
  }
  std::cerr << (kind == MessageKind::Error ? "error: " : "warning: ") << text << '\n';
}

std::string TerminalHost::AskOutputDirectory(std::string_view missingDirectory) {
  return std::string(missingDirectory);
}

std::optional<std::string> TerminalHost::AskShortName(std::string_view /*inputName*/) {
  return std::nullopt;
}

}  // namespace quarvel
