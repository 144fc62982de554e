// The one interface through which a conversion talks to its front end (desktop window or
// command line). The engine never touches a window or a terminal itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel {

enum class MessageKind {
  Error,
  Warning,
  // The layer set's name is longer than MapInfo takes whole; the text is the name, which each
  // front end words in its own way (the window offers a shorter one, the command line cannot).
  LongName,
};

// The visible stages of a run, in the order a front end sees them for one file.
enum class RunStage {
  Loading,       // text: "Loading file - please wait..."
  Translating,   // text: "Translating  " followed by the input path
  ScanStarted,   // progress display appears; coordinate count starts from 0
  ClosingFiles,  // text: "Closing files...please wait"
  Completed,     // text: the run's result line; statistics are final
  Failed,        // the run's error message has been sent; nothing more follows
};

struct TextExtent {
  int width = 0;
  int height = 0;
};

class ConversionHost {
 public:
  virtual ~ConversionHost() = default;

  virtual void StageChanged(RunStage stage, std::string_view text) = 0;

  // lineIndex of lineCount lines of the current file; lineCount is 0 when it is not known
  // in advance (compressed input), then fraction (0..1) comes from the bytes read.
  virtual void Progress(std::int64_t lineIndex, std::int64_t lineCount, double fraction) = 0;

  // Called whenever the current file's coordinate pair count reaches a multiple of 10.
  virtual void CoordinatesRead(std::int64_t pairs) = 0;

  virtual void Message(MessageKind kind, std::string_view text) = 0;

  // The output directory does not exist. Returns the directory the run should use instead
  // (the same text when the user chose nothing new).
  virtual std::string AskOutputDirectory(std::string_view missingDirectory) = 0;

  // An input file name is too long for MapInfo. Returns the new base name (without any
  // extension) or nothing to keep the name.
  virtual std::optional<std::string> AskShortName(std::string_view inputName) = 0;

  // Pixel extent of a string in the main window's font; sizes the boxes of text objects.
  // Every front end measures with the same table, so output never depends on the machine.
  virtual TextExtent MeasureText(std::string_view text);
};

// A host that shows nothing and asks nothing: every question keeps what the run has. Text is
// measured by the host given, else by the shared table. For the parts of a scan, whose run's
// own host reports for them, and for runs nobody watches.
class SilentHost final : public ConversionHost {
 public:
  SilentHost() = default;
  explicit SilentHost(ConversionHost& measuring) : measuring_(&measuring) {}
  void StageChanged(RunStage, std::string_view) override {}
  void Progress(std::int64_t, std::int64_t, double) override {}
  void CoordinatesRead(std::int64_t) override {}
  void Message(MessageKind, std::string_view) override {}
  std::string AskOutputDirectory(std::string_view missing) override { return std::string(missing); }
  std::optional<std::string> AskShortName(std::string_view) override { return std::nullopt; }
  TextExtent MeasureText(std::string_view text) override {
    return measuring_ != nullptr ? measuring_->MeasureText(text)
                                 : ConversionHost::MeasureText(text);
  }

 private:
  ConversionHost* measuring_ = nullptr;
};

}  // namespace quarvel
