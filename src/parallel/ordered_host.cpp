/*
 * Forwards a file's live reports to the shared front end only while that file is the head, and
 * queues its failure as an event instead.
 */
#include "parallel/ordered_host.h"

namespace quarvel {

// Keeps the minimum under concurrent calls: a failed exchange reloads earliest, so with 7 stored,
// racing failures 5 and 3 leave 3.
void BatchFront::NoteFailure(std::size_t index) {
  std::size_t earliest = firstFailure.load();
  while (index < earliest && !firstFailure.compare_exchange_weak(earliest, index)) {
  }
}

template <typename Call>
void OrderedHost::Live(Call call) {
  // Comes before the head test, so that a file past the failure is told to stop even though its
  // report is dropped.
  if (front_.ShouldStop(index_) && conversion_ != nullptr) conversion_->RequestStop();
  if (front_.head.load(std::memory_order_relaxed) != index_) return;
  std::lock_guard lock(front_.hostMutex);
  call();
}

void OrderedHost::StageChanged(RunStage stage, std::string_view text) {
  if (stage == RunStage::Completed) return;  // the batch completes once, after its last file
  if (stage == RunStage::Failed) {
    events_.push_back({true, MessageKind::Error, std::string(text)});
    return;
  }
  Live([&] { front_.host.StageChanged(stage, text); });
}

void OrderedHost::Progress(std::int64_t lineIndex, std::int64_t lineCount, double fraction) {
  Live([&] { front_.host.Progress(lineIndex, lineCount, fraction); });
}

void OrderedHost::CoordinatesRead(std::int64_t pairs) {
  Live([&] { front_.host.CoordinatesRead(pairs); });
}

// Skips the head test: the caller needs an answer whatever the file's place in the list.
std::string OrderedHost::AskOutputDirectory(std::string_view missingDirectory) {
  std::lock_guard lock(front_.hostMutex);
  return front_.host.AskOutputDirectory(missingDirectory);
}

std::optional<std::string> OrderedHost::AskShortName(std::string_view inputName) {
  std::lock_guard lock(front_.hostMutex);
  return front_.host.AskShortName(inputName);
}

TextExtent OrderedHost::MeasureText(std::string_view text) { return front_.host.MeasureText(text); }

}  // namespace quarvel
