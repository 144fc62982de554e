#include "parallel/part_reader.h"

#include <algorithm>

#include "engine/product_detection.h"
#include "input/conversion_error.h"

namespace quarvel {

namespace {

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

}  // namespace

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

std::shared_ptr<ScanPart> PartReader::Next() {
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

std::size_t PartReader::ReadRest(char* buffer, std::size_t size) {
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

std::int64_t PartReader::CountRestLines() {
  LineCounter rest;
  rest.Feed(carry_.data() + carryRead_, carry_.size() - carryRead_);
  carry_.clear();
  carryRead_ = 0;
  if (readFault_) std::rethrow_exception(readFault_);
  if (!endOfInput_) rest.FeedRest(*source_);
  endOfInput_ = true;
  return rest.Total();
}

void PartReader::AttachLookahead(ScanPart& part) {
  const std::string_view head = std::string_view(carry_).substr(0, kLookahead);
  Reserve(part, part.size + head.size());
  head.copy(part.buffer.data() + part.size, head.size());
  part.lookahead = head.size();
  part.lookaheadEndsFile = endOfInput_ && head.size() == carry_.size();
  part.faultAfterLookahead = part.lookaheadEndsFile ? readFault_ : nullptr;
}

std::shared_ptr<ScanPart> PartReader::NewPart() {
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

void PartReader::ReadMore(ScanPart& part, std::size_t count) {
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

void PartReader::Reserve(ScanPart& part, std::size_t size) {
  if (part.buffer.size() < size)
    part.buffer.Grow(std::max(size, part.buffer.size() * 2), part.size);
}

void PartReader::Append(ScanPart& part, std::string_view bytes) {
  Reserve(part, part.size + bytes.size());
  bytes.copy(part.buffer.data() + part.size, bytes.size());
  part.size += bytes.size();
}

}  // namespace quarvel
