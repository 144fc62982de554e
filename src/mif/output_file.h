// An 8-bit text file created new and written through a large buffer; every line ends with
// CR LF. Every failed write, the final flush at Close included, throws ConversionError.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#ifndef _WIN32
struct iovec;
#endif

namespace quarvel {

// The end of every line this program writes (.mif, .mid, the departed members list): CR LF,
// as MapInfo for Windows reads and writes them, whatever the system.
inline constexpr std::string_view kLineEnd = "\r\n";

// Maps the pages of new storage for writing in one call where the system can: written one
// page at a time, each page is a fault of its own, and in a virtual machine a fault costs
// several microseconds. Only a hint: elsewhere the pages fault in as they are written.
void MapForWriting(char* bytes, std::size_t size);

// Text written in memory, handed over whole: its storage goes back and forth between an
// output file and its reader, so a long run reuses the same few blocks.
struct TextBlock {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  std::size_t capacity = 0;

  std::string_view View() const { return {bytes.get(), size}; }
};

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Large enough that a write call carries many rows; a text at least this long (a part of a
  // file converted in memory) goes to the file without being copied.
  static constexpr std::size_t kBufferSize = std::size_t{64} << 10;
  // What a file's buffer starts at, at its first write, doubled up to kBufferSize as the text
  // grows: most layers of a small file hold a header and a few rows or nothing, and a
  // conversion creates a file for every layer, so full buffers would be allocated and
  // released for nothing.
  static constexpr std::size_t kFirstBufferSize = std::size_t{1} << 10;

  // shownPath, when given, is the name failures are told under: the file's name once it is
  // complete, where path is the name it is written under until then. holdUpTo is how far the
  // buffer may grow while nothing has reached the file: a file that is filled, read back and
  // emptied over and over holds a whole filling, so that a filling of that size never reaches
  // the disk; the buffer grows only for a filling that needs it.
  void Create(const std::string& path, const std::string& shownPath = {},
              std::size_t holdUpTo = kBufferSize);
  // Keeps everything written in memory instead of a file, for a part of a file converted
  // apart from the rest and written out later in its place (see TakeContent).
  void CreateInMemory();
  bool IsOpen() const { return file_ != nullptr || inMemory_; }
  const std::string& Path() const { return path_; }
  // Bytes written since the file was created (or its content last taken), buffered or not.
  std::uint64_t Size() const { return written_ + used_; }

  void Write(std::string_view text) {
    if (text.size() > capacity_ - used_) {
      WriteLarge(text);
      return;
    }
    text.copy(buffer_.get() + used_, text.size());
    used_ += text.size();
  }
  void WriteLine(std::string_view text) {
    Write(text);
    Write(kLineEnd);
  }

  // Writes texts one after the other, held in storage that stays put until this returns (a
  // window read from another file): after what the buffer holds they go to the file in one
  // gathered call for up to kGatherTexts of them, not copied into the buffer first.
  static constexpr std::size_t kGatherTexts = 512;
  void WriteGathered(std::span<const std::string_view> texts);

  // Writes bytes, which are those of from at offset. Where the system copies between files
  // itself they go there without passing through this process, so a long stretch of an
  // existing file costs one call and no copy here.
  void CopyRange(std::FILE* from, std::uint64_t offset, std::string_view bytes);
  // The same for size bytes of from at offset that are not at hand: where the system cannot
  // copy them they are read from from, through this file's buffer.
  void CopyRange(std::FILE* from, std::uint64_t offset, std::uint64_t size);

  // Writes the buffer out and closes the file.
  void Close();
  // For a file that will be closed durably: its pages start for the disk as they are
  // written, so that the wait at CloseDurably is for the last of them only.
  void WriteBackEarly() { writeBackEarly_ = true; }
  // Like Close, and returns only once the content is on the disk itself, so that a power cut
  // after it cannot lose what was written.
  void CloseDurably();
  // Closes without reporting anything: for the error path, where the first fault is already known.
  void CloseQuietly() noexcept;
  // Empties the file and keeps it open for writing. While nothing has reached the file since
  // it was created or last emptied, only the buffer is emptied.
  void Truncate();
  // Copies the whole content written so far to target: from the buffer alone while nothing
  // has reached the file.
  void CopyContentTo(OutputFile& target);
  // In memory: hands over the content written so far and starts empty again, in the storage
  // that content held before (or in new storage of at least room bytes). With nothing written,
  // content is left empty and the file keeps its storage (or, having none, takes content's).
  void TakeContent(TextBlock& content, std::size_t room);

 private:
  void WriteLarge(std::string_view text);
#ifndef _WIN32
  // Writes bytes, all that parts hold, to the file through as many calls as it takes.
  void WriteParts(std::span<::iovec> parts, std::size_t bytes);
#endif
  // A buffer of at least needed bytes (twice the present one, at most limit), keeping what
  // it holds.
  void GrowBuffer(std::size_t needed, std::size_t limit);
  // Bytes of from copied by the system, from the first; fewer when it cannot copy between
  // these files (then it is not asked again).
  std::size_t CopyBySystem(std::FILE* from, std::uint64_t offset, std::size_t size);
  void Flush();
  void StartWriteBack();
  [[noreturn]] void Fail(const char* what) const;

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string shownPath_;
  // Allocated at the first write and grown as the text needs: a conversion holds a slot for
  // every layer of every product. Left uninitialised, so that only the pages a
  // layer's text reaches are ever faulted in: on a small file most layers stay short, and a
  // fault costs more than the bytes it maps. In memory the buffer holds the whole content and
  // grows.
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::size_t holdUpTo_ = kBufferSize;
  bool inMemory_ = false;
  bool writeBackEarly_ = false;
  bool systemCopies_ = true;
  std::uint64_t written_ = 0;      // bytes handed to the file
  std::uint64_t writtenBack_ = 0;  // of them, started for the disk
};

}  // namespace quarvel
