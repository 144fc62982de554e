#include "update/layer_reader.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "input/byte_search.h"
#include "input/byte_source.h"
#include "input/conversion_error.h"
#include "input/native_path.h"
#include "mif/mif_format.h"
#include "update/layer_text.h"

namespace quarvel {

BlockReader::~BlockReader() { Close(); }

void BlockReader::Open(const std::string& path) {
  Close();
  path_ = path;
  file_ = OpenUtf8File(path, "rb");
  if (file_ == nullptr) throw ConversionError("cannot open " + path);
  // A full window for a small layer would be memory mapped and given back for a few bytes.
  std::error_code unknown;
  const std::uintmax_t size = std::filesystem::file_size(PathOf(path), unknown);
  const std::size_t wanted = unknown ? window_ : BlockForSize(size, window_);
  if (capacity_ < wanted) {
    buffer_ = std::make_unique_for_overwrite<char[]>(wanted);
    capacity_ = wanted;
  }
  begin_ = end_ = 0;
  offset_ = 0;
  atEnd_ = false;
}

void BlockReader::Close() noexcept {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void BlockReader::Seek(std::uint64_t offset) {
  if (offset >= offset_ && offset - offset_ <= end_ - begin_) {
    Consume(static_cast<std::size_t>(offset - offset_));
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
  const std::size_t read = std::fread(buffer_.get() + end_, 1, capacity_ - end_, file_);
  if (read < capacity_ - end_) {
    if (std::ferror(file_) != 0) throw ConversionError("cannot read " + path_);
    atEnd_ = true;
  }
  end_ += read;
  return true;
}

void MifObjects::Open(const std::string& path) {
  reader_.Open(path);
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
