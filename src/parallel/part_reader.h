// Cutting a file into parts for the scan on several cores: where a part may end, what of
// the next part is copied behind it, and when the parts stop and the rest is left to the
// serial scan.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layers.h"
#include "input/byte_source.h"
#include "input/line_source.h"

namespace quarvel {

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

// The start of the last complete line of bytes, at or after from, on which a feature begins,
// or, when anyLine is set and there is none, of the last complete line; 0 when there is no
// such line.
std::size_t FindCut(std::string_view bytes, std::size_t from, Product product, bool anyLine);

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
  std::shared_ptr<ScanPart> Next();
  // The bytes not yet handed out in a part, for a serial scan of the rest.
  std::size_t ReadRest(char* buffer, std::size_t size);
  // Lines of the bytes not yet handed out in a part: the rest is read to its end. Parts end
  // where lines do, so the rest is counted from a line start.
  std::int64_t CountRestLines();

  const ByteSource& Source() const { return *source_; }

 private:
  // Copies the start of what follows the part (the carry, at least kLookahead bytes but at the
  // end of the file) behind the part's own bytes.
  void AttachLookahead(ScanPart& part);
  std::shared_ptr<ScanPart> NewPart();
  // A fault while reading ends the parts where it struck; the scan meets it where a serial
  // scan would, on reading past the last byte read.
  void ReadMore(ScanPart& part, std::size_t count);

  static void Reserve(ScanPart& part, std::size_t size);
  static void Append(ScanPart& part, std::string_view bytes);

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

}  // namespace quarvel
