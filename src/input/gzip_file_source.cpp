// Gzip input: delivery chunks arrive as *.gml.gz, often written by pigz or bgzip as several
// gzip members one after the other. The file is inflated block by block as the lines are
// asked for, so nothing but the two buffers is held. ISA-L's inflater, where the build has
// it, is the faster (README.md, Benchmarks, has the figure); zlib serves everywhere else.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#ifdef QUARVEL_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include "input/byte_source.h"
#include "input/conversion_error.h"

namespace quarvel {

namespace {

constexpr std::size_t kInputBlock = std::size_t{256} << 10;

// The unread compressed bytes and the free room of the caller's buffer.
struct Window {
  const unsigned char* in;
  std::size_t inSize;
  unsigned char* out;
  std::size_t outSize;
};

// Corrupt compressed data; the text says what the decoder found.
struct GzipDataError {
  std::string detail;
};

class Inflater {
 public:
  virtual ~Inflater() = default;
  // Inflates from window.in into window.out, moving both on. True when a member has ended
  // (its check sum and length verified). Throws GzipDataError.
  virtual bool Inflate(Window& window) = 0;
  // Makes ready for the member that follows an ended one.
  virtual void NextMember() = 0;
};

uInt Clamped(std::size_t size) { return static_cast<uInt>(std::min<std::size_t>(size, UINT_MAX)); }

class ZlibInflater final : public Inflater {
 public:
  ZlibInflater() {
    // 15 bits of window, plus 32: accept the gzip wrapper (and check its CRC and length).
    if (inflateInit2(&stream_, 15 + 32) != Z_OK) throw std::bad_alloc();
  }
  ~ZlibInflater() override { inflateEnd(&stream_); }
  ZlibInflater(const ZlibInflater&) = delete;
  ZlibInflater& operator=(const ZlibInflater&) = delete;

  bool Inflate(Window& window) override {
    stream_.next_in = const_cast<Bytef*>(window.in);
    stream_.avail_in = Clamped(window.inSize);
    stream_.next_out = window.out;
    stream_.avail_out = Clamped(window.outSize);
    const uInt inBefore = stream_.avail_in;
    const uInt outBefore = stream_.avail_out;
    const int status = inflate(&stream_, Z_NO_FLUSH);
    window.in += inBefore - stream_.avail_in;
    window.inSize -= inBefore - stream_.avail_in;
    window.out += outBefore - stream_.avail_out;
    window.outSize -= outBefore - stream_.avail_out;
    if (status == Z_STREAM_END) return true;
    if (status == Z_OK || status == Z_BUF_ERROR) return false;
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    throw GzipDataError{stream_.msg != nullptr ? stream_.msg : "unknown fault"};
  }
  void NextMember() override { inflateReset(&stream_); }

 private:
  z_stream stream_{};
};

#ifdef QUARVEL_HAVE_ISAL
struct IsalFault {
  int status;
  const char* text;
};
// Worded as zlib words the same faults, so a message does not depend on the build.
constexpr std::array kIsalFaults = {
    IsalFault{ISAL_INVALID_BLOCK, "invalid block type"},
    IsalFault{ISAL_INVALID_SYMBOL, "invalid code"},
    IsalFault{ISAL_INVALID_LOOKBACK, "invalid distance too far back"},
    IsalFault{ISAL_INVALID_WRAPPER, "incorrect header check"},
    IsalFault{ISAL_UNSUPPORTED_METHOD, "unknown compression method"},
    IsalFault{ISAL_INCORRECT_CHECKSUM, "incorrect data check"},
    IsalFault{ISAL_NEED_DICT, "need dictionary"},
};

class IsalInflater final : public Inflater {
 public:
  IsalInflater() : state_(std::make_unique<inflate_state>()) {
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_GZIP;
  }

  bool Inflate(Window& window) override {
    state_->next_in = const_cast<std::uint8_t*>(window.in);
    state_->avail_in = Clamped(window.inSize);
    state_->next_out = window.out;
    state_->avail_out = Clamped(window.outSize);
    const std::uint32_t inBefore = state_->avail_in;
    const std::uint32_t outBefore = state_->avail_out;
    const int status = isal_inflate(state_.get());
    // At a member's end the inflater hands back the bytes it read ahead, so avail_in may
    // grow: take the position from next_in.
    window.inSize -= static_cast<std::size_t>(state_->next_in - window.in);
    window.in = state_->next_in;
    window.out += outBefore - state_->avail_out;
    window.outSize -= outBefore - state_->avail_out;
    (void)inBefore;
    for (const IsalFault& fault : kIsalFaults) {
      if (status == fault.status) throw GzipDataError{fault.text};
    }
    if (status < 0) throw GzipDataError{"unknown fault"};
    return state_->block_state == ISAL_BLOCK_FINISH;
  }
  void NextMember() override {
    isal_inflate_reset(state_.get());
    state_->crc_flag = ISAL_GZIP;
  }

 private:
  std::unique_ptr<inflate_state> state_;
};
#endif

std::unique_ptr<Inflater> MakeInflater(GzipDecoder decoder) {
#ifdef QUARVEL_HAVE_ISAL
  if (decoder == GzipDecoder::Isal) return std::make_unique<IsalInflater>();
#endif
  (void)decoder;
  return std::make_unique<ZlibInflater>();
}

class GzipFileSource final : public ByteSource {
 public:
  GzipFileSource(const std::string& path, GzipDecoder decoder)
      : path_(path), input_(kInputBlock), inflater_(MakeInflater(decoder)) {
    file_ = OpenInputFile(path, total_);
  }
  ~GzipFileSource() override { std::fclose(file_); }
  GzipFileSource(const GzipFileSource&) = delete;
  GzipFileSource& operator=(const GzipFileSource&) = delete;

  // Served from a block of its own, inflated a whole block at a time: how much good data
  // comes before a fault in the file is then the same whatever sizes the reader asks for, so
  // a file read in parts fails where one read line by line does.
  std::size_t Read(char* buffer, std::size_t size) override {
    if (decodedAt_ == decodedEnd_) {
      decodedAt_ = 0;
      decodedEnd_ = 0;
      decodedEnd_ = Inflate(decoded_.data(), decoded_.size());
    }
    const std::size_t count = std::min(size, decodedEnd_ - decodedAt_);
    std::memcpy(buffer, decoded_.data() + decodedAt_, count);
    decodedAt_ += count;
    return count;
  }

  std::uint64_t FileBytesRead() const override { return read_ - unread_; }
  std::uint64_t FileBytesTotal() const override { return total_; }
  bool CheapToRescan() const override { return false; }

 private:
  static constexpr std::size_t kDecodedBlock = std::size_t{256} << 10;

  std::size_t Inflate(char* buffer, std::size_t size) {
    if (finished_ || size == 0) return 0;
    Window window{next_, unread_, reinterpret_cast<unsigned char*>(buffer), size};
    while (window.outSize == size) {
      if (window.inSize == 0 && !FillInput(window)) {
        if (insideMember_ || members_ == 0) Fail("the gzip data is truncated");
        finished_ = true;
        break;
      }
      insideMember_ = true;
      const std::size_t unreadBefore = window.inSize;
      bool ended = false;
      try {
        ended = inflater_->Inflate(window);
      } catch (const GzipDataError& error) {
        Fail("the gzip data is corrupt (" + error.detail + ")");
      }
      if (ended) {
        // Another member may follow; its header is checked like the first one's.
        ++members_;
        insideMember_ = false;
        inflater_->NextMember();
      } else if (window.inSize == unreadBefore && window.inSize > 0 && window.outSize == size) {
        Fail("the gzip data is corrupt (no progress)");
      }
    }
    next_ = window.in;
    unread_ = window.inSize;
    return size - window.outSize;
  }

  // Reads the next compressed block; false at the end of the file.
  bool FillInput(Window& window) {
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
    window.in = input_.data();
    window.inSize = got;
    return true;
  }

  [[noreturn]] void Fail(const std::string& cause) const {
    throw ConversionError("cannot read " + path_ + ": " + cause);
  }

  std::string path_;
  std::vector<unsigned char> input_;
  std::vector<char> decoded_ = std::vector<char>(kDecodedBlock);
  std::size_t decodedAt_ = 0;
  std::size_t decodedEnd_ = 0;
  std::unique_ptr<Inflater> inflater_;
  std::FILE* file_ = nullptr;
  const unsigned char* next_ = nullptr;  // unread compressed bytes in input_
  std::size_t unread_ = 0;
  std::uint64_t read_ = 0;
  std::uint64_t total_ = 0;
  std::int64_t members_ = 0;  // complete members inflated
  bool insideMember_ = false;
  bool fileEnded_ = false;
  bool finished_ = false;
};

}  // namespace

std::span<const GzipDecoder> AvailableGzipDecoders() {
#ifdef QUARVEL_HAVE_ISAL
  static constexpr std::array kDecoders = {GzipDecoder::Isal, GzipDecoder::Zlib};
#else
  static constexpr std::array kDecoders = {GzipDecoder::Zlib};
#endif
  return kDecoders;
}

std::unique_ptr<ByteSource> OpenGzipFileSource(const std::string& path, GzipDecoder decoder) {
  return std::make_unique<GzipFileSource>(path, decoder);
}

std::unique_ptr<ByteSource> OpenGzipFileSource(const std::string& path) {
  return OpenGzipFileSource(path, AvailableGzipDecoders().front());
}

}  // namespace quarvel
