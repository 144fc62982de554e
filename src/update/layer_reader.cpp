#include "update/layer_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "input/byte_search.h"
#include "input/byte_source.h"
#include "input/conversion_error.h"
#include "input/native_path.h"
#include "mif/mif_format.h"
#include "update/layer_text.h"

#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace quarvel {

BlockReader::~BlockReader() { Close(); }

void BlockReader::Open(const std::string& path, bool mapped) {
  Close();
  path_ = path;
  file_ = OpenUtf8File(path, "rb");
  if (file_ == nullptr) throw ConversionError("cannot open " + path);
  // The window is this reader's buffer: the stream's own would be allocated and copied
  // through for nothing.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  begin_ = end_ = 0;
  offset_ = 0;
  atEnd_ = false;
  const std::optional<std::uint64_t> size = RegularFileSize(file_);
  size_ = size.value_or(0);
  // A file that fits in the window is read whole in one call: mapped, it would cost a map, an
  // advice, an unmap and a fault for every page.
  if (mapped && size && *size >= window_ && Map(*size)) return;
  // A full window for a small layer would be memory mapped and given back for a few bytes.
  const std::size_t wanted = size ? BlockForSize(*size, window_) : window_;
  if (capacity_ < wanted) {
    buffer_ = std::make_unique_for_overwrite<char[]>(wanted);
    capacity_ = wanted;
  }
  data_ = buffer_.get();
}

bool BlockReader::Map([[maybe_unused]] std::uint64_t size) {
#ifdef _WIN32
  return false;
#else
  // An empty file cannot be mapped, and needs no window.
  if (size == 0 || size > std::numeric_limits<std::size_t>::max()) return false;
  void* map =
      mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, fileno(file_), 0);
  if (map == MAP_FAILED) return false;
  map_ = static_cast<char*>(map);
  mapSize_ = static_cast<std::size_t>(size);
  (void)madvise(map_, mapSize_, MADV_SEQUENTIAL);
  data_ = map_;
  end_ = mapSize_;
  released_ = 0;
  atEnd_ = true;
  return true;
#endif
}

void BlockReader::ReleaseBehind() noexcept {
#ifndef _WIN32
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t upTo = begin_ / page * page;
  if (upTo > released_) (void)madvise(map_ + released_, upTo - released_, MADV_DONTNEED);
  released_ = upTo;
#endif
}

void BlockReader::Close() noexcept {
#ifndef _WIN32
  if (map_ != nullptr) munmap(map_, mapSize_);
#endif
  map_ = nullptr;
  mapSize_ = 0;
  data_ = buffer_.get();
  begin_ = end_ = 0;
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void BlockReader::Seek(std::uint64_t offset) {
  if (offset >= offset_ && offset - offset_ <= end_ - begin_) {
    Consume(static_cast<std::size_t>(offset - offset_));
    return;
  }
  // The buffer still holds the bytes before the window since it was last filled: a small file
  // read whole is looked up at random without reading it again.
  const std::uint64_t bufferStart = offset_ - begin_;
  if (map_ == nullptr && offset >= bufferStart && offset - bufferStart <= end_) {
    begin_ = static_cast<std::size_t>(offset - bufferStart);
    offset_ = offset;
    return;
  }
  if (map_ != nullptr) {
    if (offset > mapSize_) throw ConversionError("cannot read " + path_);
    begin_ = static_cast<std::size_t>(offset);
    offset_ = offset;
    // Looked up at random: the pages given back are mapped again as they are read.
    released_ = std::min(released_, begin_);
    return;
  }
#ifdef _WIN32
  const int failed = _fseeki64(file_, static_cast<long long>(offset), SEEK_SET);
#else
  const int failed = fseeko(file_, static_cast<off_t>(offset), SEEK_SET);
#endif
  if (failed != 0) throw ConversionError("cannot read " + path_);
  begin_ = end_ = 0;
  offset_ = offset;
  atEnd_ = false;
}

bool BlockReader::Fill() {
  if (atEnd_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity_) {
    auto grown = std::make_unique_for_overwrite<char[]>(capacity_ * 2);
    std::memcpy(grown.get(), buffer_.get(), end_);
    buffer_ = std::move(grown);
    capacity_ *= 2;
  }
  data_ = buffer_.get();
  const std::size_t read = std::fread(buffer_.get() + end_, 1, capacity_ - end_, file_);
  if (read < capacity_ - end_) {
    if (std::ferror(file_) != 0) throw ConversionError("cannot read " + path_);
    atEnd_ = true;
  }
  end_ += read;
  return true;
}

void MifObjects::Open(const std::string& path, bool mapped) {
  reader_.Open(path, mapped);
  objects_ = 0;
  // "DATA" on a line of its own.
  const std::string headerEnd = std::string(kLineEnd) + MifHeaderEnd();
  for (;;) {
    const std::string_view window = reader_.Window();
    const std::size_t end = FindText(window, headerEnd);
    if (end != std::string_view::npos) {
      header_.assign(window.substr(0, end + headerEnd.size()));
      reader_.Consume(header_.size());
      return;
    }
    if (!reader_.Fill() || reader_.Window().size() > (std::size_t{1} << 20)) {
      throw ConversionError(path + " has no MIF header ending in DATA");
    }
  }
}

bool MifObjects::Next(std::string_view& object, std::uint64_t& offset) {
  for (;;) {
    const std::string_view window = reader_.Window();
    if (window.empty() && reader_.AtEnd()) return false;
    const ObjectEnd end = FindObjectEnd(window, reader_.AtEnd());
    if (end.scan == ObjectScan::Complete) {
      object = window.substr(0, end.end);
      offset = reader_.Offset();
      reader_.Consume(end.end);
      ++objects_;
      return true;
    }
    if (end.scan == ObjectScan::Damaged || !reader_.Fill()) {
      if (window.empty() && reader_.AtEnd()) return false;
      throw ConversionError(reader_.Path() + ": object " + std::to_string(objects_ + 1) +
                            " is not an object this program writes");
    }
  }
}

std::string_view MifObjects::ObjectAt(std::uint64_t offset) {
  reader_.Seek(offset);
  std::string_view object;
  std::uint64_t at = 0;
  if (!Next(object, at)) throw ConversionError(reader_.Path() + " ends before an object");
  return object;
}

bool MidRows::Next(std::string_view& row, std::uint64_t& offset) {
  for (;;) {
    const std::string_view window = reader_.Window();
    const std::size_t newline = FindChar(window, '\n');
    if (newline != std::string_view::npos) {
      row = window.substr(0, newline + 1);
      offset = reader_.Offset();
      reader_.Consume(newline + 1);
      return true;
    }
    if (!reader_.Fill()) {
      if (window.empty()) return false;
      throw ConversionError(reader_.Path() + " ends inside a row");
    }
  }
}

std::string_view MidRows::RowAt(std::uint64_t offset) {
  reader_.Seek(offset);
  std::string_view row;
  std::uint64_t at = 0;
  if (!Next(row, at)) throw ConversionError(reader_.Path() + " ends before a row");
  return row;
}

}  // namespace quarvel
