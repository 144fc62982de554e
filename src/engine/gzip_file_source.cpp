// Gzip input: delivery chunks arrive as *.gml.gz, often written by pigz or bgzip as several
// gzip members one after the other. The file is inflated block by block as the lines are
// asked for, so nothing but the two buffers is held.
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/byte_source.h"
#include "engine/conversion_error.h"

namespace quarvel {

namespace {

constexpr std::size_t kInputBlock = std::size_t{256} << 10;
// 15 bits of window, plus 32: accept the gzip wrapper (and check its CRC and length).
constexpr int kGzipWindowBits = 15 + 32;

class GzipFileSource final : public ByteSource {
 public:
  explicit GzipFileSource(const std::string& path) : path_(path), input_(kInputBlock) {
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) {
      throw ConversionError("cannot open " + path + ": " + std::strerror(errno));
    }
    std::setvbuf(file_, nullptr, _IONBF, 0);
    std::error_code ignored;
    const auto size = std::filesystem::file_size(path, ignored);
    total_ = ignored ? 0 : size;
    if (inflateInit2(&stream_, kGzipWindowBits) != Z_OK) {
      std::fclose(file_);
      throw ConversionError("cannot read " + path + ": the decompressor cannot start");
    }
  }
  ~GzipFileSource() override {
    inflateEnd(&stream_);
    std::fclose(file_);
  }
  GzipFileSource(const GzipFileSource&) = delete;
  GzipFileSource& operator=(const GzipFileSource&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    if (finished_ || size == 0) return 0;
    const auto room = static_cast<uInt>(std::min<std::size_t>(size, UINT_MAX));
    stream_.next_out = reinterpret_cast<Bytef*>(buffer);
    stream_.avail_out = room;
    while (stream_.avail_out == room) {
      if (stream_.avail_in == 0 && !FillInput()) {
        if (insideMember_ || members_ == 0) Fail("the gzip data is truncated");
        finished_ = true;
        break;
      }
      insideMember_ = true;
      const int status = inflate(&stream_, Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        // Another member may follow; its header is checked like the first one's.
        ++members_;
        insideMember_ = false;
        inflateReset(&stream_);
      } else if (status == Z_MEM_ERROR) {
        Fail("out of memory");
      } else if (status != Z_OK && status != Z_BUF_ERROR) {
        Fail(std::string("the gzip data is corrupt (") +
             (stream_.msg != nullptr ? stream_.msg : "unknown fault") + ")");
      }
    }
    return room - stream_.avail_out;
  }

  std::uint64_t FileBytesRead() const override { return read_ - stream_.avail_in; }
  std::uint64_t FileBytesTotal() const override { return total_; }
  bool CheapToRescan() const override { return false; }

 private:
  // Reads the next compressed block; false at the end of the file.
  bool FillInput() {
    if (fileEnded_) return false;
    const std::size_t got = std::fread(input_.data(), 1, input_.size(), file_);
    if (got == 0) {
      if (std::ferror(file_) != 0) {
        throw ConversionError("cannot read " + path_ + ": " + std::strerror(errno));
      }
      fileEnded_ = true;
      return false;
    }
    read_ += got;
    stream_.next_in = input_.data();
    stream_.avail_in = static_cast<uInt>(got);
    return true;
  }

  [[noreturn]] void Fail(const std::string& cause) const {
    throw ConversionError("cannot read " + path_ + ": " + cause);
  }

  std::string path_;
  std::vector<unsigned char> input_;
  std::FILE* file_ = nullptr;
  z_stream stream_{};
  std::uint64_t read_ = 0;
  std::uint64_t total_ = 0;
  std::int64_t members_ = 0;  // complete members inflated
  bool insideMember_ = false;
  bool fileEnded_ = false;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<ByteSource> OpenGzipFileSource(const std::string& path) {
  return std::make_unique<GzipFileSource>(path);
}

}  // namespace quarvel
