// The hosts of a batch's files, which run side by side but must reach the front end as a
// serial run would: questions as they arise, messages in list order (held until their file is
// committed), and progress only for the earliest file still running.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion.h"
#include "engine/conversion_host.h"

namespace quarvel {

// What a file's conversion told its front end that must reach it in list order.
struct HostEvent {
  bool failedStage = false;  // StageChanged(Failed, text); otherwise a message
  MessageKind kind = MessageKind::Error;
  std::string text;
};

// Where a batch's files stand, shared by its threads, and the front end they all talk to.
struct BatchFront {
  explicit BatchFront(ConversionHost& frontHost) : host(frontHost) {}
  bool ShouldStop(std::size_t index) const {
    return index > firstFailure.load(std::memory_order_relaxed);
  }
  // The files after a failed one are not needed: they stop at their next line.
  void NoteFailure(std::size_t index);

  ConversionHost& host;
  // The head file's thread takes hostMutex for every ten coordinate pairs, and every thread
  // reads head and firstFailure as often: on cache lines of their own, so that the threads do
  // not take the line from each other's cores.
  alignas(64) std::mutex hostMutex;
  alignas(64) std::atomic<std::size_t> head{0};  // the earliest file not yet committed
  std::atomic<std::size_t> firstFailure{0};      // earliest failed file; the count when none
};

// The host a file's Conversion talks to.
class OrderedHost final : public ConversionHost {
 public:
  OrderedHost(BatchFront& front, std::size_t index, std::vector<HostEvent>& events)
      : front_(front), index_(index), events_(events) {}
  void Attach(Conversion& conversion) { conversion_ = &conversion; }

  void StageChanged(RunStage stage, std::string_view text) override;
  void Progress(std::int64_t lineIndex, std::int64_t lineCount, double fraction) override;
  void CoordinatesRead(std::int64_t pairs) override;
  void Message(MessageKind kind, std::string_view text) override {
    events_.push_back({false, kind, std::string(text)});
  }
  std::string AskOutputDirectory(std::string_view missingDirectory) override;
  std::optional<std::string> AskShortName(std::string_view inputName) override;
  TextExtent MeasureText(std::string_view text) override;

 private:
  template <typename Call>
  void Live(Call call);

  BatchFront& front_;
  std::size_t index_;
  std::vector<HostEvent>& events_;
  Conversion* conversion_ = nullptr;
};

}  // namespace quarvel
