/*
 * Opens an input as a ByteSource, from a file on disk or from bytes in memory, and works out how
 * much to ask of it at a time. The path's suffix decides between the gzip reader and the plain
 * one, which takes its handle and size from OpenInputFile. Both sources here advance a count of
 * bytes read, and BlockForRest subtracts that count from the total to size the next read.
 */
#include "input/byte_source.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "input/conversion_error.h"
#include "input/native_path.h"

namespace quarvel {

std::size_t BlockForRest(const ByteSource& source, std::size_t full) {
  const std::uint64_t total = source.FileBytesTotal();
  const std::uint64_t read = source.FileBytesRead();
  // A size of 0 may be one the file system does not tell.
  if (!source.CheapToRescan() || total == 0 || total < read) return full;
  // Once all is read this asks for one byte, enough for Read to return 0.
  return BlockForSize(total - read, full);
}

std::size_t BlockForSize(std::uint64_t left, std::size_t full) {
  // With full at 4096, 100 bytes left give 101, while 4096 or more give 4096. The added one cannot
  // overflow, as left is below full here.
  return left < full ? static_cast<std::size_t>(left) + 1 : full;
}

std::FILE* OpenInputFile(const std::string& path, std::uint64_t& size) {
  std::FILE* file = OpenUtf8File(path, "rb");
  if (file == nullptr) {
    throw ConversionError("cannot open " + path + ": " + std::strerror(errno));
  }
  // Must come before the first read from the stream, as setvbuf requires.
  std::setvbuf(file, nullptr, _IONBF, 0);
  size = RegularFileSize(file).value_or(0);
  return file;
}

namespace {

class PlainFileSource final : public ByteSource {
 public:
  explicit PlainFileSource(const std::string& path) : path_(path) {
    // If this throws, the destructor does not run, so fclose never sees a null file_.
    file_ = OpenInputFile(path, total_);
  }
  ~PlainFileSource() override { std::fclose(file_); }
  PlainFileSource(const PlainFileSource&) = delete;
  PlainFileSource& operator=(const PlainFileSource&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t got = std::fread(buffer, 1, size, file_);
    // Bytes that arrived before an error are still returned; the error is thrown by a call that
    // gets none.
    if (got == 0 && std::ferror(file_) != 0) {
      throw ConversionError("cannot read " + path_ + ": " + std::strerror(errno));
    }
    read_ += got;
    return got;
  }
  std::uint64_t FileBytesRead() const override { return read_; }
  std::uint64_t FileBytesTotal() const override { return total_; }
  bool CheapToRescan() const override { return true; }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  std::uint64_t read_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace

bool IsGzipName(std::string_view path) {
  constexpr std::string_view kSuffix = ".gz";
  if (path.size() < kSuffix.size()) return false;
  const std::string_view end = path.substr(path.size() - kSuffix.size());
  return std::equal(end.begin(), end.end(), kSuffix.begin(), [](char a, char b) {
    // The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined.
    // Only the path is lowered, so kSuffix must stay in lower case.
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

namespace {

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    // read_ never passes the size, so the subtraction cannot wrap.
    const std::size_t count = std::min(size, bytes_.size() - read_);
    if (count > 0) std::memcpy(buffer, bytes_.data() + read_, count);
    read_ += count;
    return count;
  }
  std::uint64_t FileBytesRead() const override { return read_; }
  std::uint64_t FileBytesTotal() const override { return bytes_.size(); }
  bool CheapToRescan() const override { return true; }
  std::string_view TakeHeldBytes() override {
    const std::string_view rest = bytes_.substr(read_);
    // Marks everything as read, so a second call gets an empty view.
    read_ = bytes_.size();
    return rest;
  }

 private:
  std::string_view bytes_;
  std::size_t read_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> OpenMemorySource(std::string_view bytes) {
  return std::make_unique<MemorySource>(bytes);
}

std::unique_ptr<ByteSource> OpenByteSource(const std::string& path) {
  if (IsGzipName(path)) return OpenGzipFileSource(path);
  return std::make_unique<PlainFileSource>(path);
}

}  // namespace quarvel
