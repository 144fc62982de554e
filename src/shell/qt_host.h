// The desktop window's side of a conversion. The run happens on the window's thread; the host
// keeps the window alive by letting it process pending events, at most every few tens of
// milliseconds, so that coordinate reports do not turn into repaints.
#pragma once

#include <QElapsedTimer>
#include <cstdint>

#include "engine/conversion_host.h"

namespace quarvel {

class TFormMain;

class QtHost final : public ConversionHost {
 public:
  explicit QtHost(TFormMain& form) : form_(form) {}

  void StageChanged(RunStage stage, std::string_view text) override;
  void Progress(std::int64_t lineIndex, std::int64_t lineCount, double fraction) override;
  void CoordinatesRead(std::int64_t pairs) override;
  void Message(MessageKind kind, std::string_view text) override;
  std::string AskOutputDirectory(std::string_view missingDirectory) override;
  std::optional<std::string> AskShortName(std::string_view inputName) override;

 private:
  // Shows what changed since the last refresh and processes pending events; unless forced,
  // only when the last refresh is old enough.
  void Refresh(bool force);

  TFormMain& form_;
  QElapsedTimer sinceRefresh_;
  std::int64_t lineIndex_ = 0;
  std::int64_t lineCount_ = 0;
  double fraction_ = 0;
  std::int64_t pairs_ = 0;
  bool progressChanged_ = false;
  bool pairsChanged_ = false;
};

}  // namespace quarvel
