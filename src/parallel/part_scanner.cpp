// One large file on several cores. Worker threads take turns to read the next part of the
// file, cut just before a line on which a feature begins, and scan it with a conversion of
// their own into memory; the parts are written to the layer files in file order, by whichever
// worker finishes the earliest part not yet written. A part's scan is the serial scan's own
// loop, run from the part's first line until the loop reaches the next part's first line, so
// its output is what the serial scan writes for those lines, provided the serial loop really
// visits the part's first line. That is checked for every part against where the scan of the
// part before it stopped; when a feature runs across a cut (a file that does not close its
// members where features begin), the rest of the file is scanned serially from the last
// point both agree on. The output never depends on where the cuts fall.
#include "parallel/part_scanner.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/conversion.h"
#include "engine/product_detection.h"
#include "input/conversion_error.h"
#include "parallel/part_reader.h"
#include "parallel/thread_crew.h"

namespace quarvel {

namespace {

// What each layer file's text of a part is given room for at once: outputs that grew part by
// part would keep taking new memory.
constexpr std::size_t kOutputRoom = std::size_t{512} << 10;
constexpr std::size_t kSmallPartRoom = std::size_t{4} << 10;
// Parts already read, then whatever the reader has not handed out: the rest of the file for
// a serial scan. It keeps the reader, to which the parts still out return their buffers.
class RestOfFileSource final : public ByteSource {
 public:
  RestOfFileSource(std::deque<PartPtr> parts, std::unique_ptr<PartReader> reader)
      : reader_(std::move(reader)), parts_(std::move(parts)) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    while (!parts_.empty()) {
      const std::string_view bytes = parts_.front()->Bytes();
      if (offset_ < bytes.size()) {
        const std::size_t count = bytes.copy(buffer, size, offset_);
        offset_ += count;
        return count;
      }
      parts_.pop_front();
      offset_ = 0;
    }
    return reader_->ReadRest(buffer, size);
  }
  std::uint64_t FileBytesRead() const override { return reader_->Source().FileBytesRead(); }
  std::uint64_t FileBytesTotal() const override { return reader_->Source().FileBytesTotal(); }
  bool CheapToRescan() const override { return false; }

 private:
  std::unique_ptr<PartReader> reader_;
  std::deque<PartPtr> parts_;  // after reader_: released first
  std::size_t offset_ = 0;
};

using PartOutputs = std::array<TextBlock, static_cast<std::size_t>(OutputSlot::Count)>;

enum class PartEnd { Reached, CollectionEnd, Failed, ReadPastLookahead };

constexpr std::int64_t kUncounted = -1;

// A part's scan. Its lines are numbered from 0 at the part's first line: where that line is
// in the file is only known once the parts before it were counted, which is done as each
// part is written, in file order.
struct PartJob {
  PartPtr part;

  std::int64_t lineCount = kUncounted;  // lines that begin in the part
  PartEnd end = PartEnd::Reached;
  std::int64_t stopLine = 0;  // where the scan loop stopped
  std::string failure;
  std::int64_t failureLine = 0;
  RunCounters counters;
  PartOutputs outputs;
  bool done = false;  // under the pool's lock
};

// Why the parts stopped being written before the last was.
enum class WriteStop { None, CollectionEnd, Failed, Diverged, StopRequested, Fault };

// The parts read and not written when the parts stopped, in file order, with their lines.
struct UnwrittenParts {
  std::deque<PartPtr> parts;
  std::int64_t lineCount = 0;
};

}  // namespace

// Threads, each with a conversion of its own, that take turns to read the next part of the
// file and then scan it: the part is read on the core that scans it, while its bytes are at
// hand. Whichever thread finishes the earliest part not yet written writes it, and every part
// after it already scanned, in file order: the thread that started the run only waits, so the
// cores are not shared with a third thread that wakes for every part.
class ScanWorkerPool {
 public:
  // writePart writes a scanned part and says whether to go on with the next one (else why
  // not); it is called for one part at a time, in file order, on any of the threads.
  using PartWriter = std::function<WriteStop(PartJob&)>;

  ScanWorkerPool(unsigned count, Conversion& whole, PartReader& reader, std::size_t maxInFlight,
                 PartWriter writePart, ThreadCrew& crew)
      : whole_(whole),
        reader_(reader),
        maxInFlight_(maxInFlight),
        writePart_(std::move(writePart)),
        crew_(crew) {
    // The system may give fewer threads than asked for; one is enough to go on.
    crew_.Start(count, [this] { Work(); });
  }
  ~ScanWorkerPool() { Stop(); }
  ScanWorkerPool(const ScanWorkerPool&) = delete;
  ScanWorkerPool& operator=(const ScanWorkerPool&) = delete;

  // Waits until every part was written, or the writing stopped; says why it stopped. A fault
  // while reading or writing is thrown here.
  WriteStop WaitForEnd() {
    std::unique_lock lock(mutex_);
    ended_.wait(lock,
                [this] { return stop_ != WriteStop::None || (inFlight_.empty() && allRead_); });
    if (stop_ == WriteStop::Fault) std::rethrow_exception(writeFault_);
    if (stop_ == WriteStop::None && readFailure_) std::rethrow_exception(readFailure_);
    return stop_;
  }

  // Lets the parts being scanned finish and reads nothing more. The parts read and not yet
  // written, in file order.
  UnwrittenParts Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    roomFreed_.notify_all();
    crew_.Join();
    UnwrittenParts rest;
    for (const auto& job : inFlight_) {
      rest.parts.push_back(job->part);
      // A scan that ended before the part's end did not split all its lines.
      if (job->lineCount == kUncounted) {
        LineCounter lines;
        lines.Feed(job->part->buffer.data(), job->part->size);
        job->lineCount = lines.Total();
      }
      rest.lineCount += job->lineCount;
    }
    return rest;
  }

 private:
  void Work() {
    // A part's conversion needs nothing of the front end but its text measurement.
    SilentHost host(whole_.Host);
    Conversion part(host);
    part.ScanPartsOf(whole_);
    while (std::shared_ptr<PartJob> job = ReadNext()) {
      Scan(part, *job);
      WriteDoneParts(*job);
    }
  }

  // Marks job done; when it is the earliest part not yet written and no other thread is
  // writing, writes it and the scanned parts after it.
  void WriteDoneParts(PartJob& job) {
    std::unique_lock lock(mutex_);
    job.done = true;
    if (writing_ || stop_ != WriteStop::None || inFlight_.front().get() != &job) return;
    writing_ = true;
    while (stop_ == WriteStop::None && !inFlight_.empty() && inFlight_.front()->done) {
      const std::shared_ptr<PartJob> front = inFlight_.front();
      lock.unlock();
      WriteStop stop = WriteStop::Fault;
      try {
        stop = writePart_(*front);
      } catch (...) {
        writeFault_ = std::current_exception();
      }
      lock.lock();
      if (stop != WriteStop::None) {
        // The part stays in flight: a scan of the rest of the file starts from it.
        stop_ = stop;
        break;
      }
      spareOutputs_.push_back(std::move(front->outputs));
      inFlight_.pop_front();
      roomFreed_.notify_one();
    }
    writing_ = false;
    if (stop_ != WriteStop::None || (inFlight_.empty() && allRead_)) {
      roomFreed_.notify_all();
      ended_.notify_one();
    }
  }

  // The next part as a job in file order, or nothing when there is none to read (or room).
  std::shared_ptr<PartJob> ReadNext() {
    {
      std::unique_lock lock(mutex_);
      roomFreed_.wait(lock, [this] { return Finished() || inFlight_.size() < maxInFlight_; });
      if (Finished()) return nullptr;
    }
    std::lock_guard reading(readMutex_);
    auto job = std::make_shared<PartJob>();
    try {
      job->part = reader_.Next();
    } catch (...) {
      std::lock_guard lock(mutex_);
      readFailure_ = std::current_exception();
      allRead_ = true;
      ended_.notify_one();
      roomFreed_.notify_all();
      return nullptr;
    }
    std::lock_guard lock(mutex_);
    if (!job->part || job->part->last) {
      allRead_ = true;
      ended_.notify_one();
      roomFreed_.notify_all();
    }
    if (!job->part) return nullptr;
    if (!spareOutputs_.empty()) {
      job->outputs = std::move(spareOutputs_.back());
      spareOutputs_.pop_back();
    }
    inFlight_.push_back(job);
    return job;
  }

  // Under the pool's lock: no part is to be read any more.
  bool Finished() const { return stopping_ || allRead_ || stop_ != WriteStop::None; }

  static void Scan(Conversion& part, PartJob& job) {
    part.ConversionStats = {};
    if (!part.SourceLines) {
      part.SourceLines = std::make_unique<LineSource>(nullptr);
      part.SourceLines->SetLineLimit(part.Settings.lineLimit);
    }
    // The scan stops at the first line it visits at or after the next part's first line.
    part.SourceLines->View(job.part->WithLookahead(),
                           std::make_unique<AfterLookahead>(job.part->lookaheadEndsFile,
                                                            job.part->faultAfterLookahead),
                           0, job.part->last ? LineSource::kNoStopOffset : job.part->size);
    part.LineCursor = 0;
    job.lineCount = kUncounted;
    try {
      const bool ended = part.ScanLines();
      job.end = ended ? PartEnd::CollectionEnd : PartEnd::Reached;
      job.stopLine = part.LineCursor;
      // The lines were split up to the next part's first line, and so counted.
      if (!ended) job.lineCount = part.SourceLines->StopIndex();
    } catch (const ReadPastLookahead&) {
      job.end = PartEnd::ReadPastLookahead;
    } catch (const ConversionError& error) {
      job.end = PartEnd::Failed;
      job.failure = error.what();
      // A fault of a line other than the cursor's (a line refused as too long) says which.
      job.failureLine = error.LineNumber() > 0 ? error.LineNumber() : part.LineCursor + 1;
    } catch (const std::exception& error) {
      job.end = PartEnd::Failed;
      job.failure = error.what();
      job.failureLine = part.LineCursor + 1;
    }
    job.counters = part.ConversionStats;
    // A small part (of a small file) writes little: room for all of every layer of it would
    // be mostly untouched memory.
    const std::size_t room = std::min(kOutputRoom, 2 * job.part->size + kSmallPartRoom);
    for (std::size_t slot = 0; slot < job.outputs.size(); ++slot) {
      part.File(static_cast<OutputSlot>(slot)).TakeContent(job.outputs[slot], room);
    }
  }

  Conversion& whole_;
  PartReader& reader_;
  const std::size_t maxInFlight_;
  PartWriter writePart_;
  std::mutex readMutex_;  // one reader at a time, so parts are read and queued in file order
  std::mutex mutex_;
  std::condition_variable ended_;      // every part was written, or the writing stopped
  std::condition_variable roomFreed_;  // a part was written, or the reading ends
  std::deque<std::shared_ptr<PartJob>> inFlight_;
  std::vector<PartOutputs> spareOutputs_;
  std::exception_ptr readFailure_;
  std::exception_ptr writeFault_;
  WriteStop stop_ = WriteStop::None;
  bool writing_ = false;  // a thread is writing parts
  bool allRead_ = false;
  bool stopping_ = false;
  ThreadCrew& crew_;
};

PartScanner::PartScanner(unsigned workers, std::size_t partBytes)
    : workers_(workers), partBytes_(partBytes) {}

PartScanner::~PartScanner() = default;

std::unique_ptr<PartScanner> PartScannerFor(unsigned jobs, std::size_t partBytes) {
  if (jobs <= 1) return nullptr;
  return std::make_unique<PartScanner>(jobs, partBytes);
}

void PartScanner::ScanToEnd(Conversion& whole) {
  // The reader outlives every part it hands out: declared first here, or kept by the source
  // of a serial scan of the rest.
  auto reader =
      std::make_unique<PartReader>(whole.SourceLines->TakeSource(), partBytes_, whole.ProductType);
  whole.SourceLines.reset();

  // Kept by the thread writing the parts, read here once the writing ended.
  std::int64_t expected = whole.LineCursor;  // the line the serial loop visits next
  std::int64_t frontFirstLine = 0;           // in the file, of the earliest part not yet written
  std::string failure;                       // of the part that failed
  std::int64_t failureLine = 0;

  // Writes a part after checking that the serial loop visits its first line, and adds its
  // counters: the serial scan, one part at a time.
  auto writePart = [&](PartJob& job) {
    if (whole.StopRequested()) return WriteStop::StopRequested;
    if (frontFirstLine != expected || job.end == PartEnd::ReadPastLookahead) {
      return WriteStop::Diverged;
    }
    for (std::size_t slot = 0; slot < job.outputs.size(); ++slot) {
      if (job.outputs[slot].size > 0) {
        whole.File(static_cast<OutputSlot>(slot)).Write(job.outputs[slot].View());
      }
    }
    const RunCounters& part = job.counters;
    AddPartCounters(whole.ConversionStats, part);
    if (part.coordinatePairs > 0) whole.Host.CoordinatesRead(whole.ConversionStats.coordinatePairs);
    if (job.end == PartEnd::Failed) {
      failure = job.failure;
      failureLine = frontFirstLine + job.failureLine;
      return WriteStop::Failed;
    }
    whole.LineCursor = frontFirstLine + job.stopLine;
    whole.ReportProgress(job.part->sourceBytesRead, reader->Source().FileBytesTotal());
    if (job.end == PartEnd::CollectionEnd) return WriteStop::CollectionEnd;
    expected = whole.LineCursor;
    frontFirstLine += job.lineCount;
    return WriteStop::None;
  };

  // Parts in flight are bounded, and so is the memory, whatever the size of the file.
  if (!crew_) crew_ = std::make_unique<ThreadCrew>();
  ScanWorkerPool workers(workers_, whole, *reader, workers_ + 2, writePart, *crew_);

  // From line `from` on, the file is scanned here, one line after the other.
  auto scanRestSerially = [&](std::int64_t from) {
    UnwrittenParts rest = workers.Stop();
    whole.SourceLines = std::make_unique<LineSource>(
        std::make_unique<RestOfFileSource>(std::move(rest.parts), std::move(reader)),
        frontFirstLine);
    whole.SourceLines->SetLineLimit(whole.Settings.lineLimit);
    whole.SourceLines->SkipTo(from);
    whole.LineCursor = from;
    whole.ScanLines();
  };
  auto countAllLines = [&] {
    const UnwrittenParts rest = workers.Stop();
    if (!whole.TakeLinesUncounted()) return;
    whole.ConversionStats.linesRead += frontFirstLine + rest.lineCount + reader->CountRestLines();
  };

  switch (workers.WaitForEnd()) {
    case WriteStop::None:
    case WriteStop::Diverged:
      scanRestSerially(expected);
      return;
    case WriteStop::StopRequested:
      throw ConversionError("the conversion was stopped");
    case WriteStop::Failed:
      whole.LineCursor = failureLine - 1;
      if (!whole.StopRequested()) {
        try {
          countAllLines();
        } catch (const ConversionError&) {
          // The rest of the file cannot be read: its lines stay uncounted.
        }
      }
      whole.TakeLinesUncounted();
      throw ConversionError(failureLine, failure);
    case WriteStop::CollectionEnd:
    case WriteStop::Fault:  // thrown by WaitForEnd
      break;
  }
  countAllLines();
}

}  // namespace quarvel
