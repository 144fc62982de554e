// Lines of an input file as views into a rolling block buffer: the file is never held whole.
// Only lines at or after the oldest line still needed (see Release) can be asked for, so a
// reader moves forward with a look-ahead of a few lines, as the scanner and translators do.
//
// Nor is a line held whole when it is longer than the line limit: Line gives its first
// limit's worth of bytes, and a reader that can take it in pieces (a coordinate list) asks
// for the rest with NextPiece. Moving past such a line (releasing it, or asking for a later
// line) before it was read to its end refuses the line: it ends the file's conversion with
// "a line of more than ... MB".
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "input/byte_source.h"

namespace quarvel {

// Bytes of input. Never zero-filled: they are always written before they are read, and zeroing
// megabytes for every file costs more than reading a small file.
class InputBuffer {
 public:
  explicit InputBuffer(std::size_t size)
      : bytes_(std::make_unique_for_overwrite<char[]>(size)), size_(size) {}
  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  char operator[](std::size_t index) const { return bytes_[index]; }
  // Grows to size bytes, keeping the first kept ones.
  void Grow(std::size_t size, std::size_t kept);

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
};

class LineSource {
 public:
  // The first line of source has index firstLineIndex: a source that starts inside a file
  // keeps the file's own line numbers.
  explicit LineSource(std::unique_ptr<ByteSource> source, std::int64_t firstLineIndex = 0);

  // The line at index (0-based), without its line end, or nothing past the last line.
  // A returned view stays valid until a later line is fetched for the first time.
  std::optional<std::string_view> Line(std::int64_t index) {
    const std::int64_t offset = index - firstIndex_;
    if (offset >= 0 && offset < static_cast<std::int64_t>(windowCount_)) {
      const Span& span = window_[(head_ + static_cast<std::size_t>(offset)) % kWindow];
      return std::string_view(base_ + span.offset, span.length);
    }
    return ParseUpTo(index);
  }

  // Lines before index will not be asked for again.
  void Release(std::int64_t index) {
    if (index <= firstIndex_) return;
    if (pending_ && index > longIndex_) [[unlikely]]
      RefuseLongLine();
    const auto drop = static_cast<std::size_t>(
        std::min<std::int64_t>(index - firstIndex_, static_cast<std::int64_t>(windowCount_)));
    head_ = (head_ + drop) % kWindow;
    windowCount_ -= drop;
    firstIndex_ += static_cast<std::int64_t>(drop);
  }

  // Release(index), then Line(index). A reader that moves on one line at a time mostly asks
  // for the line after the oldest one held, split off already: that one is taken in one step,
  // without the general release's bounds and the window's lookup.
  std::optional<std::string_view> MoveTo(std::int64_t index) {
    if (index == firstIndex_ + 1 && windowCount_ >= 2 && !pending_) [[likely]] {
      head_ = (head_ + 1) % kWindow;
      --windowCount_;
      firstIndex_ = index;
      const Span& span = window_[head_];
      return std::string_view(base_ + span.offset, span.length);
    }
    Release(index);
    return Line(index);
  }

  // Reads the rest of the input and returns how many lines the whole input has.
  std::int64_t CountAllLines();

  // Starts over on bytes held elsewhere, followed by those of rest: the lines of bytes are
  // views into it, so no byte is copied until a line runs on into rest. bytes must outlive
  // every line asked for. stopOffset, when given, is where a line of bytes begins: the line
  // that begins there is noted as it is reached (see AtStop).
  void View(std::string_view bytes, std::unique_ptr<ByteSource> rest, std::int64_t firstLineIndex,
            std::size_t stopOffset = kNoStopOffset);

  // Line index is, or follows, the line that begins at the stop offset given to View. Known of
  // a line once the line before it was asked for.
  bool AtStop(std::int64_t index) const { return index >= stopIndex_; }
  // The index of the line that begins at the stop offset, once reached; else the largest
  // index there is.
  std::int64_t StopIndex() const { return stopIndex_; }
  static constexpr std::size_t kNoStopOffset = static_cast<std::size_t>(-1);

  // Splits off and forgets the lines before index, so that index can be asked for next.
  void SkipTo(std::int64_t index);

  // Lines longer than this many bytes come in pieces.
  static constexpr std::size_t kDefaultLineLimit = std::size_t{8} << 20;
  void SetLineLimit(std::size_t bytes) { lineLimit_ = std::max<std::size_t>(bytes, 1); }
  std::size_t LineLimit() const { return lineLimit_; }

  // The line at index was handed out only in part: its first piece (from Line) or a later
  // one, with more of it to come from NextPiece.
  bool LineContinues(std::int64_t index) const { return pending_ && index == longIndex_; }
  // The next piece of the line that continues: it begins with the last keep bytes of the
  // piece before (what its reader could not yet use) and ends with the bytes at hand, or at
  // the line's end, after which the line no longer continues. The view is also what Line
  // gives for the line from now on. A keep of more than the limit refuses the line.
  std::string_view NextPiece(std::size_t keep);
  // Ends the file's conversion: the line that continues is more than the limit.
  [[noreturn]] void RefuseLongLine() const;
  // Passes over the rest of the line that continues without handing it out.
  void SkipRestOfLine() {
    while (pending_) NextPiece(0);
  }

  const ByteSource& Source() const { return *source_; }
  // The source itself, for a reader of its own; only before the first line is asked for.
  std::unique_ptr<ByteSource> TakeSource() { return std::move(source_); }

 private:
  struct Span {
    std::size_t offset;
    std::size_t length;
  };
  // Read at a time. Larger blocks save few calls and cost page faults, which are dear on
  // virtual machines; a line longer than a block makes the buffer grow.
  static constexpr std::size_t kBlockSize = std::size_t{256} << 10;
  static constexpr std::size_t kFirstRead = std::size_t{16} << 10;
  // Lines split off and not yet released: the look-ahead a reader may use is kWindow - 1.
  // The lines of a whole block of bytes are split off in one pass, with one setup for the
  // pass: most lines are a tag and a short value, some twenty bytes.
  static constexpr std::size_t kWindow = 64;

  std::optional<std::string_view> ParseUpTo(std::int64_t index);
  bool ParseNextLine();
  bool ParseLine();
  void ParseAhead();
  bool SplitOffBlocks(std::size_t& scanFrom);
  bool Refill();
  bool ViewHeldBytes();
  // Splits off the first piece of the line at parsePos_, longer than the limit, whose end is
  // at lineEnd or, when lineEnd is kNoStopOffset, not yet read.
  void SplitOffLongLine(std::size_t lineEnd);
  // The rest of the line that continues, from start, has ended at end.
  std::string_view FinishLongLine(std::size_t start, std::size_t end);
  Span& Slot(std::size_t position) { return window_[(head_ + position) % kWindow]; }

  std::unique_ptr<ByteSource> source_;
  InputBuffer buffer_{0};       // allocated when first needed
  const char* base_ = nullptr;  // the bytes the spans point into: buffer_, or viewed ones
  bool viewing_ = false;
  std::size_t dataEnd_ = 0;
  std::size_t parsePos_ = 0;
  bool endOfInput_ = false;
  bool readAny_ = false;            // the source was read from
  bool viewingHeld_ = false;        // the bytes viewed are all the source had
  std::size_t block_ = kFirstRead;  // the least room the next read has
  // The lines split off and not yet released, as a ring: window_[head_] is line firstIndex_.
  std::array<Span, kWindow> window_{};
  std::size_t head_ = 0;
  std::int64_t firstIndex_ = 0;
  std::size_t windowCount_ = 0;
  // Offset in base_ of the line that ends the scan of a viewed part, and its index once known.
  std::size_t stopOffset_ = kNoStopOffset;
  std::int64_t stopIndex_ = std::numeric_limits<std::int64_t>::max();
  // A line longer than this is a long line (see LineContinues).
  std::size_t lineLimit_ = kDefaultLineLimit;
  // The long line being handed out in pieces: no line after it is split off meanwhile.
  bool pending_ = false;
  std::int64_t longIndex_ = -1;
  std::size_t pieceEnd_ = 0;             // in base_, of the last piece handed out
  std::size_t longEnd_ = kNoStopOffset;  // in base_, of the line's end, once it is at hand
  // Adds the line from parsePos_ to lineEnd to the window; the next one starts at next.
  void SplitOff(std::size_t lineEnd, std::size_t next) {
    if (lineEnd - parsePos_ > lineLimit_) [[unlikely]] {
      SplitOffLongLine(lineEnd);
    } else {
      Slot(windowCount_++) = Span{parsePos_, lineEnd - parsePos_};
    }
    parsePos_ = next;
    if (parsePos_ != stopOffset_) return;
    stopIndex_ = firstIndex_ + static_cast<std::int64_t>(windowCount_);
    stopOffset_ = kNoStopOffset;
  }
};

// Counts lines the way LineSource splits them, over the bytes of a file fed in order.
struct LineCounter {
  std::int64_t lines = 0;
  bool lastWasCR = false;
  bool lastWasEnd = true;  // nothing seen yet, or the last byte ended a line

  // Every CR ends a line, and every LF that does not follow a CR. Counted sixteen bytes at a
  // time: the parts of a file scanned on several cores are all counted on one.
  void Feed(const char* data, std::size_t size);
  // Feeds what is left of source, to its end.
  void FeedRest(ByteSource& source);
  std::int64_t Total() const { return lines + (lastWasEnd ? 0 : 1); }
};

// Number of lines of a file, counted the same way LineSource splits them.
std::int64_t CountLines(ByteSource& source);

}  // namespace quarvel
