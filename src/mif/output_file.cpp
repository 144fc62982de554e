#include "mif/output_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "input/conversion_error.h"
#include "input/native_path.h"

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

namespace quarvel {

void MapForWriting(char* bytes, std::size_t size) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto address = reinterpret_cast<std::uintptr_t>(bytes);
  const std::uintptr_t start = (address + page - 1) / page * page;
  const std::uintptr_t end = (address + size) / page * page;
  // Only a hint: a kernel without it faults the pages in as they are written.
  if (end > start) (void)madvise(bytes + (start - address), end - start, MADV_POPULATE_WRITE);
#else
  (void)bytes;
  (void)size;
#endif
}

OutputFile::~OutputFile() { CloseQuietly(); }

void OutputFile::Create(const std::string& path, const std::string& shownPath,
                        std::size_t holdUpTo) {
  CloseQuietly();
  path_ = path;
  shownPath_ = shownPath.empty() ? path : shownPath;
  used_ = 0;
  inMemory_ = false;
  writeBackEarly_ = false;
  systemCopies_ = true;
  written_ = writtenBack_ = 0;
  holdUpTo_ = std::max(holdUpTo, kBufferSize);
  // A buffer grown past the full size (a spill file's) is given back; none is allocated
  // before the first write.
  if (capacity_ > kBufferSize) {
    buffer_.reset();
    capacity_ = 0;
  }
  file_ = OpenUtf8File(path, "w+b");
  if (file_ == nullptr) Fail("cannot create");
  std::setvbuf(file_, nullptr, _IONBF, 0);
}

void OutputFile::CreateInMemory() {
  CloseQuietly();
  path_.clear();
  used_ = 0;
  written_ = writtenBack_ = 0;
  buffer_.reset();
  capacity_ = 0;
  inMemory_ = true;
}

void OutputFile::TakeContent(TextBlock& content, std::size_t room) {
  // A layer nothing was written to keeps its storage: most parts write to few of the layers,
  // and storage made for every layer of every part would be mostly pages faulted in for
  // nothing.
  if (used_ == 0) {
    if (!buffer_) {
      std::swap(buffer_, content.bytes);
      std::swap(capacity_, content.capacity);
    }
    content.size = 0;
    return;
  }
  std::swap(buffer_, content.bytes);
  std::swap(capacity_, content.capacity);
  content.size = used_;
  used_ = 0;
  if (capacity_ < room) {
    buffer_ = std::make_unique_for_overwrite<char[]>(room);
    capacity_ = room;
  }
}

void OutputFile::Fail(const char* what) const {
  const int error = errno;
  throw ConversionError(std::string(what) + " " + shownPath_ + ": " +
                        (error != 0 ? std::strerror(error) : "unknown error"));
}

void OutputFile::Flush() {
  if (used_ == 0) return;
  errno = 0;
  if (std::fwrite(buffer_.get(), 1, used_, file_) != used_) {
    used_ = 0;
    Fail("cannot write");
  }
  written_ += used_;
  used_ = 0;
  if (writeBackEarly_) StartWriteBack();
}

void OutputFile::StartWriteBack() {
#ifdef __linux__
  constexpr std::uint64_t kWriteBackStep = std::uint64_t{8} << 20;
  if (written_ - writtenBack_ < kWriteBackStep) return;
  if (std::fflush(file_) != 0) Fail("cannot write");
  // Only a hint: a failure here shows again, and is reported, at CloseDurably.
  (void)sync_file_range(fileno(file_), static_cast<off64_t>(writtenBack_),
                        static_cast<off64_t>(written_ - writtenBack_), SYNC_FILE_RANGE_WRITE);
  writtenBack_ = written_;
#endif
}

void OutputFile::WriteGathered(std::span<const std::string_view> texts) {
#ifndef _WIN32
  if (!inMemory_) {
    Flush();
    while (!texts.empty()) {
      std::array<iovec, kGatherTexts> parts;
      const std::size_t count = std::min(texts.size(), parts.size());
      std::size_t bytes = 0;
      for (std::size_t i = 0; i < count; ++i) {
        parts[i] = {const_cast<char*>(texts[i].data()), texts[i].size()};
        bytes += texts[i].size();
      }
      WriteParts(std::span(parts.data(), count), bytes);
      texts = texts.subspan(count);
    }
    return;
  }
#endif
  for (const std::string_view text : texts) Write(text);
}

#ifndef _WIN32
void OutputFile::WriteParts(std::span<iovec> parts, std::size_t bytes) {
  const int fd = fileno(file_);
  std::size_t left = bytes;
  while (left > 0) {
    errno = 0;
    const ssize_t step = writev(fd, parts.data(), static_cast<int>(parts.size()));
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) Fail("cannot write");
    auto done = static_cast<std::size_t>(step);
    left -= done;
    written_ += done;
    // A call that wrote less goes on from the first part not written whole.
    while (!parts.empty() && done >= parts.front().iov_len) {
      done -= parts.front().iov_len;
      parts = parts.subspan(1);
    }
    if (done > 0) {
      parts.front().iov_base = static_cast<char*>(parts.front().iov_base) + done;
      parts.front().iov_len -= done;
    }
  }
  if (writeBackEarly_) StartWriteBack();
}
#endif

void OutputFile::CopyRange(std::FILE* from, std::uint64_t offset, std::string_view bytes) {
  std::size_t copied = 0;
  if (systemCopies_ && !inMemory_) {
    Flush();
    copied = CopyBySystem(from, offset, bytes.size());
  }
  Write(bytes.substr(copied));
}

void OutputFile::CopyRange(std::FILE* from, std::uint64_t offset, std::uint64_t size) {
  std::uint64_t copied = 0;
  if (systemCopies_ && !inMemory_) {
    Flush();
    copied = CopyBySystem(from, offset, static_cast<std::size_t>(size));
  }
  if (copied == size) return;
  errno = 0;
#ifdef _WIN32
  const int failed = _fseeki64(from, static_cast<long long>(offset + copied), SEEK_SET);
#else
  const int failed = fseeko(from, static_cast<off_t>(offset + copied), SEEK_SET);
#endif
  if (failed != 0) Fail("cannot copy to");
  std::vector<char> block(
      static_cast<std::size_t>(std::min<std::uint64_t>(size - copied, kBufferSize)));
  while (copied < size) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(size - copied, block.size()));
    errno = 0;
    const std::size_t got = std::fread(block.data(), 1, want, from);
    // A source shorter than the range is a fault: the range was measured on it.
    if (got == 0) Fail("cannot copy to");
    Write(std::string_view(block.data(), got));
    copied += got;
  }
}

std::size_t OutputFile::CopyBySystem([[maybe_unused]] std::FILE* from,
                                     [[maybe_unused]] std::uint64_t offset,
                                     [[maybe_unused]] std::size_t size) {
#ifdef __linux__
  auto in = static_cast<off64_t>(offset);
  std::size_t copied = 0;
  while (copied < size) {
    errno = 0;
    const ssize_t step =
        copy_file_range(fileno(from), &in, fileno(file_), nullptr, size - copied, 0);
    if (step > 0) {
      copied += static_cast<std::size_t>(step);
      continue;
    }
    // Files the system does not copy between (other file systems, old kernels): the bytes
    // at hand are written instead, from here on.
    if (step < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL ||
                     errno == EBADF)) {
      systemCopies_ = false;
      break;
    }
    if (step < 0) Fail("cannot write");
    break;  // the source is shorter than it was: the bytes at hand are what was read
  }
  written_ += copied;
  if (writeBackEarly_) StartWriteBack();
  return copied;
#else
  systemCopies_ = false;
  return 0;
#endif
}

void OutputFile::GrowBuffer(std::size_t needed, std::size_t limit) {
  const std::size_t least = inMemory_ ? kBufferSize : kFirstBufferSize;
  const std::size_t grown = std::min(std::max({needed, capacity_ * 2, least}), limit);
  auto bigger = std::make_unique_for_overwrite<char[]>(grown);
  MapForWriting(bigger.get(), grown);
  if (used_ > 0) std::memcpy(bigger.get(), buffer_.get(), used_);
  buffer_ = std::move(bigger);
  capacity_ = grown;
}

void OutputFile::WriteLarge(std::string_view text) {
  const std::size_t needed = used_ + text.size();
  if (inMemory_ || (written_ == 0 && needed <= holdUpTo_)) {
    GrowBuffer(needed, inMemory_ ? SIZE_MAX : holdUpTo_);
    text.copy(buffer_.get() + used_, text.size());
    used_ = needed;
    return;
  }
  // Short of the full size once text has reached the file (a long text came early, or the
  // system copied a stretch): the buffer grows before anything more is written through it.
  if (capacity_ < kBufferSize) {
    GrowBuffer(kBufferSize, kBufferSize);
    if (needed <= capacity_) {
      text.copy(buffer_.get() + used_, text.size());
      used_ = needed;
      return;
    }
  }
  Flush();
  if (text.size() >= capacity_) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) Fail("cannot write");
    written_ += text.size();
    if (writeBackEarly_) StartWriteBack();
    return;
  }
  text.copy(buffer_.get(), text.size());
  used_ = text.size();
}

void OutputFile::Close() {
  if (file_ == nullptr) return;
  try {
    Flush();
  } catch (...) {
    CloseQuietly();
    throw;
  }
  std::FILE* file = file_;
  file_ = nullptr;
  errno = 0;
  if (std::fclose(file) != 0) Fail("cannot close");
}

void OutputFile::CloseDurably() {
  if (file_ == nullptr) return;
  try {
    Flush();
    errno = 0;
    if (std::fflush(file_) != 0) Fail("cannot write");
#ifdef _WIN32
    if (_commit(_fileno(file_)) != 0) Fail("cannot write");
#else
    if (fsync(fileno(file_)) != 0) Fail("cannot write");
#endif
  } catch (...) {
    CloseQuietly();
    throw;
  }
  Close();
}

void OutputFile::CloseQuietly() noexcept {
  if (file_ == nullptr) return;
  if (used_ > 0) (void)std::fwrite(buffer_.get(), 1, used_, file_);
  used_ = 0;
  (void)std::fclose(file_);
  file_ = nullptr;
}

void OutputFile::Truncate() {
  used_ = 0;
  // Nothing written since the file was last emptied: it is empty on the disk already.
  if (inMemory_ || written_ == 0) return;
  written_ = writtenBack_ = 0;
  std::FILE* reopened = ReopenUtf8File(path_, "w+b", file_);
  file_ = reopened;
  if (file_ == nullptr) Fail("cannot empty");
  std::setvbuf(file_, nullptr, _IONBF, 0);
}

void OutputFile::CopyContentTo(OutputFile& target) {
  if (inMemory_ || written_ == 0) {
    target.Write(std::string_view(buffer_.get(), used_));
    return;
  }
  Flush();
  errno = 0;
  if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) Fail("cannot read back");
  // Not zeroed: fread fills what is used, and a ring copied back costs a block's zeroing.
  constexpr std::size_t kBlock = std::size_t{64} << 10;
  const auto block = std::make_unique_for_overwrite<char[]>(kBlock);
  for (;;) {
    const std::size_t got = std::fread(block.get(), 1, kBlock, file_);
    if (got == 0) {
      if (std::ferror(file_) != 0) Fail("cannot read back");
      break;
    }
    target.Write(std::string_view(block.get(), got));
  }
}

}  // namespace quarvel
