#include "input/line_source.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

#include "input/byte_kernels.h"
#include "input/conversion_error.h"

namespace quarvel {

void InputBuffer::Grow(std::size_t size, std::size_t kept) {
  auto bigger = std::make_unique_for_overwrite<char[]>(size);
  if (kept > 0) std::memcpy(bigger.get(), bytes_.get(), kept);
  bytes_ = std::move(bigger);
  size_ = size;
}

LineSource::LineSource(std::unique_ptr<ByteSource> source, std::int64_t firstLineIndex)
    : source_(std::move(source)), firstIndex_(firstLineIndex) {}

void LineSource::View(std::string_view bytes, std::unique_ptr<ByteSource> rest,
                      std::int64_t firstLineIndex, std::size_t stopOffset) {
  source_ = std::move(rest);
  base_ = bytes.data();
  viewing_ = true;
  viewingHeld_ = false;
  dataEnd_ = bytes.size();
  parsePos_ = 0;
  endOfInput_ = false;
  firstIndex_ = firstLineIndex;
  windowCount_ = 0;
  stopOffset_ = stopOffset;
  stopIndex_ = std::numeric_limits<std::int64_t>::max();
  pending_ = false;
  longIndex_ = -1;
  longEnd_ = kNoStopOffset;
}

void LineSource::SkipTo(std::int64_t index) {
  for (;;) {
    // Lines passed over were read before: a long one among them was read then, in pieces.
    if (pending_ && longIndex_ < index) SkipRestOfLine();
    Release(index);
    if (firstIndex_ >= index || !ParseNextLine()) return;
  }
}

std::optional<std::string_view> LineSource::ParseUpTo(std::int64_t index) {
  if (index < firstIndex_) throw std::logic_error("line asked for after its release");
  while (index >= firstIndex_ + static_cast<std::int64_t>(windowCount_)) {
    if (!ParseNextLine()) return std::nullopt;
  }
  const Span& span = Slot(static_cast<std::size_t>(index - firstIndex_));
  return std::string_view(base_ + span.offset, span.length);
}

bool LineSource::ParseNextLine() {
  if (pending_) RefuseLongLine();
  // Mostly the next line ends within the bytes at hand, and is split off with those after it;
  // else it is read on for, one line.
  const std::size_t before = windowCount_;
  if (windowCount_ < kWindow) ParseAhead();
  if (windowCount_ > before) return true;
  if (!ParseLine()) return false;
  ParseAhead();
  return true;
}

// Lines are mostly asked for one after the other: the lines that end within the bytes at hand
// are split off together, while the window has room, and are then found in the window. The
// line ends of 64 bytes at a time are found at once and taken one by one from a bit mask: a
// search per line would stop, and mispredict, once for every line of about forty bytes.
void LineSource::ParseAhead() {
  if (pending_) return;  // no line is split off behind a long line until it was read
  std::size_t scanFrom = parsePos_;
  // Without vector kernels a mask of 64 bytes costs more than the search line by line below.
  if (kVectorKernels && !SplitOffBlocks(scanFrom)) return;
  // Fewer than 64 bytes are left: one line end at a time. The bytes before scanFrom hold none.
  while (windowCount_ < kWindow) {
    const char* found = FindLineEnd(base_ + std::max(parsePos_, scanFrom), base_ + dataEnd_);
    if (found == base_ + dataEnd_) return;
    const auto lineEnd = static_cast<std::size_t>(found - base_);
    // A CR at the very end of the bytes at hand may be the first half of a CR LF.
    if (*found == '\r' && lineEnd + 1 == dataEnd_ && !endOfInput_) return;
    std::size_t next = lineEnd + 1;
    if (*found == '\r' && next < dataEnd_ && base_[next] == '\n') ++next;
    SplitOff(lineEnd, next);
    if (pending_) return;
  }
}

// The lines that end within whole blocks of 64 bytes from scanFrom on, split off while the
// window has room; scanFrom ends at the first block not searched. False when no more lines are
// to be split off now. An ordinary line (neither long nor the stop) is split off with the
// window and the position held in locals: stored as members, they would be read again after
// every span written.
bool LineSource::SplitOffBlocks(std::size_t& scanFrom) {
  const char* const base = base_;
  const std::size_t dataEnd = dataEnd_;
  const std::size_t head = head_;
  const std::size_t limit = lineLimit_;
  std::size_t stop = stopOffset_;
  std::size_t position = parsePos_;
  std::size_t count = windowCount_;
  const auto sync = [&] {
    parsePos_ = position;
    windowCount_ = count;
  };
  for (; count < kWindow && dataEnd - scanFrom >= 64; scanFrom += 64) {
    std::uint64_t ends = LineEndMask64(base + scanFrom);
    // The LF of a CR LF split off last may open the block.
    if (position > scanFrom) ends &= ~std::uint64_t{0} << (position - scanFrom);
    for (; ends != 0; ends &= ends - 1) {
      const std::size_t lineEnd = scanFrom + static_cast<std::size_t>(std::countr_zero(ends));
      if (lineEnd < position) continue;  // the LF of a CR LF split off with its CR
      std::size_t next = lineEnd + 1;
      if (base[lineEnd] == '\r') {
        // A CR at the very end of the bytes at hand may be the first half of a CR LF.
        if (next == dataEnd && !endOfInput_) {
          sync();
          return false;
        }
        if (next < dataEnd && base[next] == '\n') ++next;
      }
      if (lineEnd - position > limit || next == stop) [[unlikely]] {
        sync();
        SplitOff(lineEnd, next);
        if (windowCount_ == kWindow || pending_) return false;
        position = parsePos_;
        count = windowCount_;
        stop = stopOffset_;
        continue;
      }
      window_[(head + count) % kWindow] = Span{position, lineEnd - position};
      position = next;
      if (++count == kWindow) {
        sync();
        return false;
      }
    }
  }
  sync();
  return true;
}

bool LineSource::ParseLine() {
  if (windowCount_ == kWindow) throw std::logic_error("line window exhausted");
  std::size_t scanFrom = parsePos_;
  for (;;) {
    const char* base = base_;
    const char* found = FindLineEnd(base + scanFrom, base + dataEnd_);
    if (found != base + dataEnd_) {
      const auto lineEnd = static_cast<std::size_t>(found - base);
      // A CR at the very end of the data may be the first half of a CR LF.
      if (*found == '\r' && lineEnd + 1 == dataEnd_ && !endOfInput_) {
        const std::size_t offsetInLine = lineEnd - parsePos_;
        Refill();
        scanFrom = parsePos_ + offsetInLine;
        continue;
      }
      std::size_t next = lineEnd + 1;
      if (*found == '\r' && next < dataEnd_ && base_[next] == '\n') ++next;
      SplitOff(lineEnd, next);
      return true;
    }
    if (endOfInput_) {
      if (parsePos_ == dataEnd_) return false;
      SplitOff(dataEnd_, dataEnd_);
      return true;
    }
    if (dataEnd_ - parsePos_ > lineLimit_) {
      // The line is not read on for its end: it comes in pieces.
      SplitOffLongLine(kNoStopOffset);
      return true;
    }
    const std::size_t scanned = dataEnd_ - parsePos_;
    Refill();
    scanFrom = parsePos_ + scanned;
  }
}

// Moves the bytes still needed to the front of the buffer (growing it for a line longer than
// the buffer) and appends the next block of input. Returns false at the end of the input.
bool LineSource::Refill() {
  if (!readAny_ && !viewing_ && dataEnd_ == 0 && source_ && ViewHeldBytes()) return true;
  if (viewingHeld_ && viewing_) {
    // The source handed over all it had: nothing is left to move the bytes still needed for.
    endOfInput_ = true;
    return false;
  }
  // The blocks read grow from a short first one to kBlockSize: many inputs are small, or
  // read only for their first lines, and every page of a larger buffer would be faulted in
  // (and, in a part converted apart, freed again) for nothing. A plain file's block is no
  // larger than what is left of it.
  const std::size_t block = source_ ? std::min(block_, BlockForRest(*source_, block_)) : block_;
  block_ = std::min(block_ * 2, kBlockSize);
  const std::size_t keepFrom = windowCount_ > 0 ? Slot(0).offset : parsePos_;
  const std::size_t kept = dataEnd_ - keepFrom;
  if (viewing_) {
    // The viewed bytes are used up: what is still needed moves into the own buffer.
    if (buffer_.size() < kept + block) buffer_ = InputBuffer(kept + block * 2);
    std::memcpy(buffer_.data(), base_ + keepFrom, kept);
    viewing_ = false;
  } else if (keepFrom > 0) {
    std::memmove(buffer_.data(), buffer_.data() + keepFrom, kept);
  }
  dataEnd_ = kept;
  parsePos_ -= keepFrom;
  if (stopOffset_ != kNoStopOffset) {
    stopOffset_ = stopOffset_ >= keepFrom ? stopOffset_ - keepFrom : kNoStopOffset;
  }
  for (std::size_t i = 0; i < windowCount_; ++i) Slot(i).offset -= keepFrom;
  if (buffer_.size() - dataEnd_ < block) {
    buffer_.Grow(std::max(buffer_.size() * 2, block * 2), dataEnd_);
  }
  base_ = buffer_.data();
  // The first read is short: a file is often opened only for its first lines (to tell its
  // product), and the pages a long read fills are faulted in one by one.
  const std::size_t room = buffer_.size() - dataEnd_;
  const std::size_t got =
      source_->Read(buffer_.data() + dataEnd_, readAny_ ? room : std::min(room, kFirstRead));
  readAny_ = true;
  if (got == 0) {
    endOfInput_ = true;
    return false;
  }
  dataEnd_ += got;
  return true;
}

// An input already in memory is split where it lies, as a part of a file is.
bool LineSource::ViewHeldBytes() {
  const std::string_view held = source_->TakeHeldBytes();
  if (held.empty()) return false;
  readAny_ = true;
  base_ = held.data();
  viewing_ = true;
  viewingHeld_ = true;
  dataEnd_ = held.size();
  return true;
}

void LineSource::SplitOffLongLine(std::size_t lineEnd) {
  Slot(windowCount_++) = Span{parsePos_, lineLimit_};
  pending_ = true;
  longIndex_ = firstIndex_ + static_cast<std::int64_t>(windowCount_) - 1;
  pieceEnd_ = parsePos_ + lineLimit_;
  longEnd_ = lineEnd;
}

std::string_view LineSource::FinishLongLine(std::size_t start, std::size_t end) {
  pending_ = false;
  longEnd_ = kNoStopOffset;
  const std::int64_t position = longIndex_ - firstIndex_;
  if (position >= 0 && position < static_cast<std::int64_t>(windowCount_)) {
    Slot(static_cast<std::size_t>(position)) = Span{start, end - start};
  }
  return {base_ + start, end - start};
}

void LineSource::RefuseLongLine() const {
  const std::string size = lineLimit_ % (std::size_t{1} << 20) == 0
                               ? std::to_string(lineLimit_ >> 20) + " MB"
                               : std::to_string(lineLimit_) + " bytes";
  throw ConversionError(longIndex_ + 1, "a line of more than " + size);
}

std::string_view LineSource::NextPiece(std::size_t keep) {
  if (!pending_) throw std::logic_error("no line continues");
  if (keep > lineLimit_ || keep > pieceEnd_) RefuseLongLine();
  const std::size_t start = pieceEnd_ - keep;
  if (longEnd_ != kNoStopOffset) return FinishLongLine(start, longEnd_);

  // Only the rest of the long line is still needed: the lines before it are let go of, and
  // the buffer the line came in is filled anew behind what is kept.
  Release(longIndex_);
  const std::size_t kept = dataEnd_ - start;
  const std::size_t size = kept + kBlockSize;
  if (viewing_ || buffer_.size() < size) {
    InputBuffer bigger(std::max(size, buffer_.size()));
    std::memcpy(bigger.data(), base_ + start, kept);
    buffer_ = std::move(bigger);
    viewing_ = false;
  } else {
    std::memmove(buffer_.data(), buffer_.data() + start, kept);
  }
  base_ = buffer_.data();
  if (stopOffset_ != kNoStopOffset) {
    stopOffset_ = stopOffset_ >= start ? stopOffset_ - start : kNoStopOffset;
  }
  dataEnd_ = kept;
  // The bytes kept hold no line end, but for a CR that closed the last piece.
  std::size_t scanFrom = kept > 0 && base_[kept - 1] == '\r' ? kept - 1 : kept;
  const std::size_t got =
      endOfInput_ ? 0 : source_->Read(buffer_.data() + dataEnd_, buffer_.size() - dataEnd_);
  readAny_ = true;
  if (got == 0) endOfInput_ = true;
  dataEnd_ += got;
  const char* found = FindLineEnd(base_ + scanFrom, base_ + dataEnd_);
  if (found == base_ + dataEnd_) {
    if (endOfInput_) {
      parsePos_ = dataEnd_;
      return FinishLongLine(0, dataEnd_);
    }
    pieceEnd_ = dataEnd_;
  } else {
    const auto lineEnd = static_cast<std::size_t>(found - base_);
    if (*found != '\r' || lineEnd + 1 < dataEnd_ || endOfInput_) {
      std::size_t next = lineEnd + 1;
      if (*found == '\r' && next < dataEnd_ && base_[next] == '\n') ++next;
      parsePos_ = next;
      if (parsePos_ == stopOffset_) {
        stopIndex_ = longIndex_ + 1;
        stopOffset_ = kNoStopOffset;
      }
      return FinishLongLine(0, lineEnd);
    }
    // A CR closing the bytes at hand may be the first half of a CR LF: it waits for them.
    pieceEnd_ = lineEnd;
  }
  const std::int64_t position = longIndex_ - firstIndex_;
  if (position >= 0 && position < static_cast<std::int64_t>(windowCount_)) {
    Slot(static_cast<std::size_t>(position)) = Span{0, pieceEnd_};
  }
  return {base_, pieceEnd_};
}

void LineCounter::Feed(const char* data, std::size_t size) {
  if (size == 0) return;
  std::int64_t lf = 0;
  std::int64_t cr = 0;
  CountLineEnds(data, size, lf, cr);
  std::int64_t crlf = lastWasCR && data[0] == '\n' ? 1 : 0;
  if (cr > 0) {
    for (std::size_t at = 1; at < size; ++at) crlf += data[at] == '\n' && data[at - 1] == '\r';
  }
  lines += lf + cr - crlf;
  lastWasCR = data[size - 1] == '\r';
  lastWasEnd = lastWasCR || data[size - 1] == '\n';
}

std::int64_t LineSource::CountAllLines() {
  LineCounter counter;
  std::int64_t parsed = firstIndex_ + static_cast<std::int64_t>(windowCount_);
  if (pending_) {
    // The long line is counted with the bytes of it not yet handed out, by its end.
    --parsed;
    counter.lastWasEnd = false;
    counter.Feed(base_ + pieceEnd_, dataEnd_ - pieceEnd_);
    pending_ = false;
  } else {
    counter.Feed(base_ + parsePos_, dataEnd_ - parsePos_);
  }
  // The lines already split off can no longer be asked for.
  firstIndex_ = parsed;
  windowCount_ = 0;
  parsePos_ = dataEnd_ = 0;
  if (!endOfInput_) counter.FeedRest(*source_);
  endOfInput_ = true;
  return parsed + counter.Total();
}

void LineCounter::FeedRest(ByteSource& source) {
  constexpr std::size_t kCountBlock = std::size_t{256} << 10;
  InputBuffer block(BlockForRest(source, kCountBlock));
  for (;;) {
    const std::size_t got = source.Read(block.data(), block.size());
    if (got == 0) return;
    Feed(block.data(), got);
  }
}

std::int64_t CountLines(ByteSource& source) {
  LineCounter counter;
  counter.FeedRest(source);
  return counter.Total();
}

}  // namespace quarvel
