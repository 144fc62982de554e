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
#include "parallel/thread_crew.h"

namespace quarvel {

namespace {

// What each layer file's text of a part is given room for at once: outputs that grew part by
// part would keep taking new memory.
constexpr std::size_t kOutputRoom = std::size_t{512} << 10;
constexpr std::size_t kSmallPartRoom = std::size_t{4} << 10;
// How far a part's scan may read into the next part: the scanner looks a few lines ahead.
constexpr std::size_t kLookahead = std::size_t{16} << 10;
// A feature's first line is taken for a cut only when it was seen whole; one this long may be
// missed when it straddles the end of what has been read.
constexpr std::size_t kLongLine = std::size_t{4} << 10;
constexpr std::size_t kForcedCutParts = 64;
// A line this many parts long is left to the serial scan, with the rest of the file.
constexpr std::size_t kLongLineParts = 16;

struct ScanPart {
  // The part's own bytes, then a copy of the start of the next part.
  InputBuffer buffer{0};
  std::size_t size = 0;
  std::size_t lookahead = 0;
  bool lookaheadEndsFile = false;  // nothing follows the look-ahead
  bool last = false;               // the part reaches the end of the file
  std::exception_ptr fault;        // of a last part: the file could not be read on from there
  std::exception_ptr faultAfterLookahead;
  std::uint64_t sourceBytesRead = 0;  // of the file on disk, once the part was read

  std::string_view Bytes() const { return {buffer.data(), size}; }
  std::string_view WithLookahead() const { return {buffer.data(), size + lookahead}; }
};
using PartPtr = std::shared_ptr<const ScanPart>;

// Thrown when a part's scan reads past its look-ahead: a feature runs on beyond the cut.
struct ReadPastLookahead {};

// What follows a part's look-ahead: the end of the file (or the fault that ended its reading),
// or bytes the part's scan cannot see.
class AfterLookahead final : public ByteSource {
 public:
  AfterLookahead(bool endsFile, std::exception_ptr fault)
      // An exception_ptr kept to be thrown later, not an exception object.
      : endsFile_(endsFile), fault_(std::move(fault)) {}  // NOLINT(bugprone-throw-keyword-missing)
  std::size_t Read(char*, std::size_t) override {
    if (!endsFile_) throw ReadPastLookahead{};
    if (fault_) std::rethrow_exception(fault_);
    return 0;
  }
  std::uint64_t FileBytesRead() const override { return 0; }
  std::uint64_t FileBytesTotal() const override { return 0; }
  bool CheapToRescan() const override { return false; }

 private:
  bool endsFile_;
  std::exception_ptr fault_;
};

// True when the scanner's loop can be taken to visit line first: a feature of the product
// begins there.
bool BeginsFeature(std::string_view line, Product product) {
  return ProductOfLine(TrimLeft(line)) == product;
}

// The length of the line that bytes end inside: since the last line end. A plain loop from the
// end, which mostly stops at once.
std::size_t OpenLineLength(std::string_view bytes) {
  std::size_t at = bytes.size();
  while (at > 0 && bytes[at - 1] != '\n' && bytes[at - 1] != '\r') --at;
  return bytes.size() - at;
}

std::string_view FirstLine(std::string_view bytes) {
  return bytes.substr(0, bytes.find_first_of("\r\n"));
}

// The start of the last complete line of bytes, at or after from, on which a feature begins,
// or, when anyLine is set and there is none, of the last complete line; 0 when there is no
// such line.
std::size_t FindCut(std::string_view bytes, std::size_t from, Product product, bool anyLine) {
  std::size_t lineEnd = std::string_view::npos;  // end of the line after the current line end
  std::size_t lastLine = 0;
  for (std::size_t i = bytes.size(); i-- > std::max<std::size_t>(from, 1);) {
    const char c = bytes[i - 1];
    if (c != '\n' && c != '\r') continue;
    // i is a line start unless it splits a CR LF.
    if (c == '\r' && bytes[i] == '\n') continue;
    if (lineEnd != std::string_view::npos) {
      if (BeginsFeature(bytes.substr(i, lineEnd - i), product)) return i;
      if (lastLine == 0) lastLine = i;
    }
    lineEnd = c == '\n' && i >= 2 && bytes[i - 2] == '\r' ? i - 2 : i - 1;
  }
  return anyLine ? lastLine : 0;
}

// Reads the file in parts of about partBytes, each cut at a line start. The parts' buffers
// come back to the reader when the last user lets go of a part, so a long file is read into
// the same few blocks of memory.
class PartReader {
 public:
  PartReader(std::unique_ptr<ByteSource> source, std::size_t partBytes, Product product)
      : source_(std::move(source)),
        partBytes_(std::max<std::size_t>(partBytes, 1)),
        product_(product) {}
  ~PartReader() {
    for (ScanPart* part : spare_) delete part;
  }
  PartReader(const PartReader&) = delete;
  PartReader& operator=(const PartReader&) = delete;

  // The next part, or nothing after the last.
  std::shared_ptr<ScanPart> Next() {
    if (leftToSerialScan_ || (endOfInput_ && carry_.empty())) return nullptr;
    std::shared_ptr<ScanPart> part = NewPart();
    part->size = 0;
    Append(*part, carry_);
    carry_.clear();
    // A part is cut where the look-ahead's worth of bytes still follows, so that its scan
    // can read on into the start of the next part.
    std::size_t want = partBytes_ + kLookahead;
    std::size_t searched = 0;  // lines starting before this were tested (but for long ones)
    bool searchedForAnyLine = false;
    for (;;) {
      while (!endOfInput_ && part->size < want) ReadMore(*part, want - part->size);
      if (endOfInput_) break;
      // A feature larger than a part makes the part grow to hold it whole. A part in which no
      // feature begins is cut at any line, since the scan visits every line of it. Only a
      // feature of many parts' worth is cut inside; the check behind the cut then sends the
      // rest of the file to the serial scan. Only the start of the first line is looked at,
      // however long the line.
      const bool featureFirst =
          BeginsFeature(FirstLine(part->Bytes().substr(0, kLongLine)), product_);
      const bool anyLine = !featureFirst || part->size >= partBytes_ * kForcedCutParts;
      const std::string_view cuttable = part->Bytes().substr(0, part->size - kLookahead);
      // Once any line will do, the part is searched whole once, for a line seen before.
      const std::size_t from = anyLine && !searchedForAnyLine ? 0 : searched;
      searchedForAnyLine = anyLine;
      const std::size_t cut = FindCut(cuttable, from, product_, anyLine);
      searched = cuttable.size() > kLongLine ? cuttable.size() - kLongLine : 0;
      if (cut > 0) {
        carry_.assign(part->Bytes().substr(cut));
        part->size = cut;
        break;
      }
      if (OpenLineLength(part->Bytes()) >= partBytes_ * kLongLineParts) {
        // A line runs on for many parts' worth of bytes: it is left to the serial scan, which
        // takes a long line in pieces instead of holding it whole.
        carry_.assign(part->Bytes());
        part->size = 0;
        part->buffer = InputBuffer(0);
        leftToSerialScan_ = true;
        return nullptr;
      }
      want = part->size + partBytes_;
    }
    part->last = endOfInput_ && carry_.empty();
    part->fault = part->last ? readFault_ : nullptr;
    if (part->size == 0) return nullptr;
    AttachLookahead(*part);
    part->sourceBytesRead = source_->FileBytesRead();
    return part;
  }

  // The bytes not yet handed out in a part, for a serial scan of the rest.
  std::size_t ReadRest(char* buffer, std::size_t size) {
    if (carryRead_ < carry_.size()) {
      const std::size_t count = carry_.copy(buffer, size, carryRead_);
      carryRead_ += count;
      // A carry left to the serial scan may be a long line's worth: not kept once read.
      if (carryRead_ == carry_.size()) {
        std::string().swap(carry_);
        carryRead_ = 0;
      }
      return count;
    }
    if (readFault_) std::rethrow_exception(readFault_);
    return endOfInput_ ? 0 : source_->Read(buffer, size);
  }

  // Lines of the bytes not yet handed out in a part: the rest is read to its end. Parts end
  // where lines do, so the rest is counted from a line start.
  std::int64_t CountRestLines() {
    LineCounter rest;
    rest.Feed(carry_.data() + carryRead_, carry_.size() - carryRead_);
    carry_.clear();
    carryRead_ = 0;
    if (readFault_) std::rethrow_exception(readFault_);
    if (!endOfInput_) rest.FeedRest(*source_);
    endOfInput_ = true;
    return rest.Total();
  }

  const ByteSource& Source() const { return *source_; }

 private:
  // Copies the start of what follows the part (the carry, at least kLookahead bytes but at the
  // end of the file) behind the part's own bytes.
  void AttachLookahead(ScanPart& part) {
    const std::string_view head = std::string_view(carry_).substr(0, kLookahead);
    Reserve(part, part.size + head.size());
    head.copy(part.buffer.data() + part.size, head.size());
    part.lookahead = head.size();
    part.lookaheadEndsFile = endOfInput_ && head.size() == carry_.size();
    part.faultAfterLookahead = part.lookaheadEndsFile ? readFault_ : nullptr;
  }

  std::shared_ptr<ScanPart> NewPart() {
    ScanPart* part = nullptr;
    {
      std::lock_guard lock(spareMutex_);
      if (!spare_.empty()) {
        part = spare_.back();
        spare_.pop_back();
      }
    }
    if (part == nullptr) {
      // Room for a part, its look-ahead and a feature's worth of carry from the start: a
      // buffer that had to grow would be new memory, faulted in page by page.
      part = new ScanPart;
      part->buffer = InputBuffer(2 * partBytes_ + kLookahead);
    }
    return {part, [this](ScanPart* done) {
              std::lock_guard lock(spareMutex_);
              spare_.push_back(done);
            }};
  }

  static void Reserve(ScanPart& part, std::size_t size) {
    if (part.buffer.size() < size)
      part.buffer.Grow(std::max(size, part.buffer.size() * 2), part.size);
  }
  static void Append(ScanPart& part, std::string_view bytes) {
    Reserve(part, part.size + bytes.size());
    bytes.copy(part.buffer.data() + part.size, bytes.size());
    part.size += bytes.size();
  }
  // A fault while reading ends the parts where it struck; the scan meets it where a serial
  // scan would, on reading past the last byte read.
  void ReadMore(ScanPart& part, std::size_t count) {
    Reserve(part, part.size + count);
    std::size_t got = 0;
    try {
      got = source_->Read(part.buffer.data() + part.size, count);
    } catch (const ConversionError&) {
      readFault_ = std::current_exception();
    }
    part.size += got;
    if (got == 0) endOfInput_ = true;
  }

  std::unique_ptr<ByteSource> source_;
  std::size_t partBytes_;
  Product product_;
  std::string carry_;
  std::size_t carryRead_ = 0;
  bool endOfInput_ = false;
  bool leftToSerialScan_ = false;  // no more parts: the rest is scanned serially
  std::exception_ptr readFault_;
  std::mutex spareMutex_;
  std::vector<ScanPart*> spare_;
};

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

// What a part's conversion needs of the front end: the text measurement, nothing else.
class PartHost final : public ConversionHost {
 public:
  explicit PartHost(ConversionHost& host) : host_(host) {}
  void StageChanged(RunStage, std::string_view) override {}
  void Progress(std::int64_t, std::int64_t, double) override {}
  void CoordinatesRead(std::int64_t) override {}
  void Message(MessageKind, std::string_view) override {}
  std::string AskOutputDirectory(std::string_view missing) override { return std::string(missing); }
  std::optional<std::string> AskShortName(std::string_view) override { return std::nullopt; }
  TextExtent MeasureText(std::string_view text) override { return host_.MeasureText(text); }

 private:
  ConversionHost& host_;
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
    PartHost host(whole_.Host);
    Conversion part(host);
    part.ProductType = whole_.ProductType;
    part.Settings.departedMembers = whole_.Settings.departedMembers;
    part.Settings.charset = whole_.Settings.charset;
    part.Settings.lineLimit = whole_.Settings.lineLimit;
    part.encodeText_ = whole_.encodeText_;
    part.Settings.mergeName = whole_.Settings.mergeName;
    part.Settings.merge = whole_.Settings.merge;
    part.fileIndex_ = whole_.fileIndex_;
    part.sharedRoadNames_ = &whole_.RoadNameIndex;
    for (OutputFile& file : part.OutputFileSet_) file.CreateInMemory();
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
      part.OutputFileSet_[slot].TakeContent(job.outputs[slot], room);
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

void Conversion::EndThreadCrew::operator()(ThreadCrew* crew) const noexcept { delete crew; }

void Conversion::ScanInParallel() {
  // The reader outlives every part it hands out: declared first here, or kept by the source
  // of a serial scan of the rest.
  auto reader =
      std::make_unique<PartReader>(SourceLines->TakeSource(), Settings.scanChunkBytes, ProductType);
  SourceLines.reset();

  // Kept by the thread writing the parts, read here once the writing ended.
  std::int64_t expected = LineCursor;  // the line the serial loop visits next
  std::int64_t frontFirstLine = 0;     // in the file, of the earliest part not yet written
  std::string failure;                 // of the part that failed
  std::int64_t failureLine = 0;

  // Writes a part after checking that the serial loop visits its first line, and adds its
  // counters: the serial scan, one part at a time.
  auto writePart = [&](PartJob& job) {
    if (stopRequested_.load(std::memory_order_relaxed)) return WriteStop::StopRequested;
    if (frontFirstLine != expected || job.end == PartEnd::ReadPastLookahead) {
      return WriteStop::Diverged;
    }
    for (std::size_t slot = 0; slot < job.outputs.size(); ++slot) {
      if (job.outputs[slot].size > 0) OutputFileSet_[slot].Write(job.outputs[slot].View());
    }
    const RunCounters& part = job.counters;
    ConversionStats.polygonObjects += part.polygonObjects;
    ConversionStats.lineObjects += part.lineObjects;
    ConversionStats.pointObjects += part.pointObjects;
    ConversionStats.textObjects += part.textObjects;
    ConversionStats.symbolObjects += part.symbolObjects;
    ConversionStats.departedMembers += part.departedMembers;
    ConversionStats.coordinatePairs += part.coordinatePairs;
    ConversionStats.charactersReplaced += part.charactersReplaced;
    ConversionStats.duplicatesDropped += part.duplicatesDropped;
    if (part.coordinatePairs > 0) Host.CoordinatesRead(ConversionStats.coordinatePairs);
    if (job.end == PartEnd::Failed) {
      failure = job.failure;
      failureLine = frontFirstLine + job.failureLine;
      return WriteStop::Failed;
    }
    LineCursor = frontFirstLine + job.stopLine;
    ReportProgress(job.part->sourceBytesRead, reader->Source().FileBytesTotal());
    if (job.end == PartEnd::CollectionEnd) return WriteStop::CollectionEnd;
    expected = LineCursor;
    frontFirstLine += job.lineCount;
    return WriteStop::None;
  };

  // Parts in flight are bounded, and so is the memory, whatever the size of the file.
  if (!scanCrew_) scanCrew_.reset(new ThreadCrew());
  ScanWorkerPool workers(Settings.scanWorkers, *this, *reader, Settings.scanWorkers + 2, writePart,
                         *scanCrew_);

  // From line `from` on, the file is scanned here, one line after the other.
  auto scanRestSerially = [&](std::int64_t from) {
    UnwrittenParts rest = workers.Stop();
    SourceLines = std::make_unique<LineSource>(
        std::make_unique<RestOfFileSource>(std::move(rest.parts), std::move(reader)),
        frontFirstLine);
    SourceLines->SetLineLimit(Settings.lineLimit);
    SourceLines->SkipTo(from);
    LineCursor = from;
    ScanLines();
  };
  auto countAllLines = [&] {
    const UnwrittenParts rest = workers.Stop();
    if (!linesUncounted_) return;
    linesUncounted_ = false;
    ConversionStats.linesRead += frontFirstLine + rest.lineCount + reader->CountRestLines();
  };

  switch (workers.WaitForEnd()) {
    case WriteStop::None:
    case WriteStop::Diverged:
      scanRestSerially(expected);
      return;
    case WriteStop::StopRequested:
      throw ConversionError("the conversion was stopped");
    case WriteStop::Failed:
      LineCursor = failureLine - 1;
      if (!stopRequested_.load(std::memory_order_relaxed)) {
        try {
          countAllLines();
        } catch (const ConversionError&) {
          // The rest of the file cannot be read: its lines stay uncounted.
        }
      }
      linesUncounted_ = false;
      throw ConversionError(failureLine, failure);
    case WriteStop::CollectionEnd:
    case WriteStop::Fault:  // thrown by WaitForEnd
      break;
  }
  countAllLines();
}

}  // namespace quarvel
