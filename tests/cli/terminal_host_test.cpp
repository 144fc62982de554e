// What the command line draws on a terminal while a run goes on.
#include "cli/terminal_host.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quarvel::test {
namespace {

// The lines a terminal shows for output: a carriage return goes back to the line's start,
// and what is written there covers what stood before.
std::vector<std::string> Screen(const std::string& output) {
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  for (char c : output) {
    if (c == '\n') {
      lines.emplace_back();
      column = 0;
    } else if (c == '\r') {
      column = 0;
    } else {
      std::string& line = lines.back();
      if (column < line.size()) {
        line[column] = c;
      } else {
        line.push_back(c);
      }
      ++column;
    }
  }
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

TEST(TerminalHostTest, AMessageReplacesTheProgressLineWithoutEscapeSequences) {
  std::ostringstream out;
  TerminalHost host(true, out);
  host.StageChanged(RunStage::ScanStarted, "");
  host.CoordinatesRead(123456789);
  host.Progress(50, 100, 0.5);
  EXPECT_NE(out.str().find("Translation progress:  50.0 %   Coordinates read: 123456789"),
            std::string::npos)
      << out.str();
  host.Message(MessageKind::Error, "short");
  host.StageChanged(RunStage::Failed, "");
  EXPECT_EQ(out.str().find('\x1b'), std::string::npos);
  EXPECT_EQ(Screen(out.str()), (std::vector<std::string>{"error: short", ""}));
}

TEST(TerminalHostTest, TheEndOfARunLeavesNoProgressBehind) {
  std::ostringstream out;
  TerminalHost host(true, out);
  host.CoordinatesRead(42);
  host.Progress(1, 3, 0.0);
  host.StageChanged(RunStage::ClosingFiles, "");
  host.StageChanged(RunStage::Completed, "");
  EXPECT_EQ(Screen(out.str()), (std::vector<std::string>{""}));
}

TEST(TerminalHostTest, NoProgressIsDrawnWhenNotAsked) {
  std::ostringstream out;
  TerminalHost host(false, out);
  host.Progress(1, 3, 0.0);
  host.StageChanged(RunStage::Completed, "");
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace quarvel::test
