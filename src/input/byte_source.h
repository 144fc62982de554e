// Where the bytes of an input file come from: a plain file, or a decompressor in front of one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace quarvel {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to size bytes; returns 0 only at the end of the input. Throws ConversionError.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  // Bytes of the file on disk consumed so far and in all; they drive progress when the
  // number of lines is not known in advance.
  virtual std::uint64_t FileBytesRead() const = 0;
  virtual std::uint64_t FileBytesTotal() const = 0;
  // True when the decoded bytes cost little to read a second time (plain files).
  virtual bool CheapToRescan() const = 0;
  // Bytes the source already holds in memory, all of the rest of the input, handed over to be
  // viewed where they are instead of copied; Read then finds the end. Empty for a source that
  // has to read.
  virtual std::string_view TakeHeldBytes() { return {}; }
};

// How many bytes to read at a time when left bytes remain, at most full: a small input in one
// block of its own size and one byte more (for the read that finds its end), rather than a
// full block of pages faulted in for a few bytes.
std::size_t BlockForSize(std::uint64_t left, std::size_t full);

// BlockForSize for the rest of source, when it is a plain input whose size is known.
std::size_t BlockForRest(const ByteSource& source, std::size_t full);

// Opens path for unbuffered reading (the sources keep their own buffers) and tells its size
// on disk, 0 when unknown. Throws ConversionError when it cannot be opened.
std::FILE* OpenInputFile(const std::string& path, std::uint64_t& size);

// Opens path for reading; names ending in ".gz" are decompressed on the fly.
std::unique_ptr<ByteSource> OpenByteSource(const std::string& path);

// Bytes held in memory, read as a plain file would be; they must outlive the source.
std::unique_ptr<ByteSource> OpenMemorySource(std::string_view bytes);

// Where a run's inputs come from when they are not the files named: the fuzzer and the tests
// hand bytes held in memory under the names of the run's files.
class InputOpener {
 public:
  virtual ~InputOpener() = default;
  virtual std::unique_ptr<ByteSource> Open(const std::string& path) const = 0;
};

// A gzip file (one member or several written one after the other), decompressed on the fly
// by the fastest decoder the build has.
std::unique_ptr<ByteSource> OpenGzipFileSource(const std::string& path);

enum class GzipDecoder { Zlib, Isal };
// The decoders this build has, the fastest first.
std::span<const GzipDecoder> AvailableGzipDecoders();
std::unique_ptr<ByteSource> OpenGzipFileSource(const std::string& path, GzipDecoder decoder);

// True when a file name ends in ".gz" (in any letter case, as Windows names are).
bool IsGzipName(std::string_view path);

}  // namespace quarvel
