// A layer pair read back as a stream: the .mif's header, then its objects and the .mid's
// rows, each a view into a window that slides along the file and grows only for an object
// larger than itself, or into the file mapped whole where the system maps files. Memory
// stays bounded whatever the layer's size: mapped pages read past are given back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace quarvel {

class BlockReader {
 public:
  explicit BlockReader(std::size_t window) : window_(window) {}
  ~BlockReader();
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  // Throws ConversionError when the file cannot be opened. mapped: the window is the whole
  // file, mapped, where the system allows and the file is larger than the window; its bytes
  // are then never copied to be read.
  void Open(const std::string& path, bool mapped = false);
  void Close() noexcept;
  const std::string& Path() const { return path_; }
  // The size of the file when it was opened; 0 when the system does not tell it.
  std::uint64_t FileSize() const { return size_; }
  std::FILE* File() const { return file_; }
  // Views of the window stay valid until Close: the file is mapped whole.
  bool Mapped() const { return map_ != nullptr; }
  // Moves the window to start at offset.
  void Seek(std::uint64_t offset);

  std::string_view Window() const { return {data_ + begin_, end_ - begin_}; }
  // The file offset of Window()'s first byte.
  std::uint64_t Offset() const { return offset_; }
  // True when the window runs to the end of the file.
  bool AtEnd() const { return atEnd_; }
  void Consume(std::size_t bytes) {
    begin_ += bytes;
    offset_ += bytes;
    if (map_ != nullptr && begin_ - released_ >= kReleaseStep) [[unlikely]]
      ReleaseBehind();
  }
  // Reads more of the file into the window (growing it when it is full); false when the
  // window already runs to the end.
  bool Fill();

 private:
  // Mapped pages read past are unmapped this many bytes at a time: they stay in the page
  // cache, but would count as this process's memory.
  static constexpr std::size_t kReleaseStep = std::size_t{16} << 20;
  bool Map(std::uint64_t size);
  void ReleaseBehind() noexcept;

  std::FILE* file_ = nullptr;
  std::string path_;
  std::uint64_t size_ = 0;
  const char* data_ = nullptr;  // buffer_, or the mapped file
  char* map_ = nullptr;
  std::size_t mapSize_ = 0;
  std::size_t released_ = 0;  // mapped bytes before this are given back
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t window_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t offset_ = 0;
  bool atEnd_ = false;
};

// The objects of a .mif after its header.
class MifObjects {
 public:
  explicit MifObjects(std::size_t window = std::size_t{1} << 20) : reader_(window) {}
  // Opens path and reads its header, which must end in "DATA" and an empty line.
  void Open(const std::string& path, bool mapped = false);
  void Close() noexcept { reader_.Close(); }
  const BlockReader& Reader() const { return reader_; }
  const std::string& Header() const { return header_; }
  // The next object and the offset it starts at; false after the last. Throws
  // ConversionError for text that is no object written here.
  bool Next(std::string_view& object, std::uint64_t& offset);
  // The object starting at offset (from an earlier Next).
  std::string_view ObjectAt(std::uint64_t offset);

 private:
  BlockReader reader_;
  std::string header_;
  std::int64_t objects_ = 0;
};

// The rows of a .mid, each with its line end.
class MidRows {
 public:
  explicit MidRows(std::size_t window = std::size_t{1} << 20) : reader_(window) {}
  void Open(const std::string& path, bool mapped = false) { reader_.Open(path, mapped); }
  void Close() noexcept { reader_.Close(); }
  const BlockReader& Reader() const { return reader_; }
  bool Next(std::string_view& row, std::uint64_t& offset);
  std::string_view RowAt(std::uint64_t offset);

 private:
  BlockReader reader_;
};

}  // namespace quarvel
