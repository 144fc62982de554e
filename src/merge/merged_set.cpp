#include "merge/merged_set.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/output_paths.h"
#include "input/conversion_error.h"
#include "input/native_path.h"
#include "mif/mif_format.h"
#include "parallel/staging_folder.h"

namespace quarvel {

namespace {

namespace fs = std::filesystem;

// A kept run of a staged file shorter than this is read through a window and written rather
// than copied by the system: a copy call costs about as much as reading and writing tens of
// kilobytes, and a chunk whose edge repeats its neighbour's features leaves thousands of runs
// of a few kilobytes.
constexpr std::uint64_t kSystemCopyMinimum = std::uint64_t{1} << 20;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenFile(const std::string& path, const char* mode) {
  FilePtr file(OpenUtf8File(path, mode));
  if (!file) throw ConversionError("cannot open " + path + ": " + std::strerror(errno));
  return file;
}

// Calls keep(start, end) for each run of bytes [from, size) of a file outside the ranges of
// skip, which are in order and apart.
template <typename Keep>
void ForEachKept(std::uint64_t from, std::uint64_t size, std::span<const ByteRange> skip,
                 Keep keep) {
  std::uint64_t at = from;
  for (const ByteRange& range : skip) {
    if (range.end <= at) continue;
    if (range.start >= size) break;
    if (range.start > at) keep(at, range.start);
    at = std::min(size, range.end);
  }
  if (at < size) keep(at, size);
}

std::size_t HeaderLength(std::string_view bytes, const std::string& of) {
  const std::string headerEnd = MifHeaderEnd();
  const std::size_t end = bytes.find(headerEnd);
  if (end == std::string_view::npos) throw ConversionError("no header in " + of);
  return end + headerEnd.size();
}

// A staged file read a window at a time, for its header and its short runs.
class StagedWindow {
 public:
  StagedWindow(std::FILE* source, const std::string& path, char* window)
      : source_(source), path_(path), window_(window) {}

  bool Holds(std::uint64_t at) const { return at >= start_ && at - start_ < filled_; }
  // The file's bytes from at to the end of the window that holds at.
  std::string_view At(std::uint64_t at) {
    if (at < start_ || at - start_ >= filled_) Read(at);
    return {window_ + (at - start_), static_cast<std::size_t>(filled_ - (at - start_))};
  }

 private:
  void Read(std::uint64_t at) {
    errno = 0;
#ifdef _WIN32
    const int failed = _fseeki64(source_, static_cast<long long>(at), SEEK_SET);
#else
    const int failed = fseeko(source_, static_cast<off_t>(at), SEEK_SET);
#endif
    const std::size_t read =
        failed != 0 ? 0 : std::fread(window_, 1, MergedSet::kWindowBytes, source_);
    // Only ranges measured on the file are asked for: a file without them is a fault.
    if (read == 0) {
      throw ConversionError("cannot read " + path_ + ": " +
                            (errno != 0 ? std::strerror(errno) : "the file is shorter"));
    }
    start_ = at;
    filled_ = read;
  }

  std::FILE* source_;
  const std::string& path_;
  char* window_;
  std::uint64_t start_ = 0;
  std::uint64_t filled_ = 0;
};

std::span<const ByteRange> SkipOf(const SkipLists& skip, std::size_t file) {
  return file < skip.size() ? std::span<const ByteRange>(skip[file]) : std::span<const ByteRange>();
}

}  // namespace

MergedSet::MergedSet(std::string base, Product product)
    : base_(std::move(base)), files_(OutputFilesOf(product)) {}

void MergedSet::Append(const std::string& stagedBase, const SkipLists& skip) {
  Open();
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (Spill(i)) continue;
    CopyStaged(stagedBase + files_[i].suffix, *open_[i], SkipsHeader(i), SkipOf(skip, i));
  }
  appended_ = true;
}

void MergedSet::Append(const std::vector<TextBlock>& blocks, const SkipLists& skip) {
  Open();
  for (std::size_t i = 0; i < files_.size() && i < blocks.size(); ++i) {
    if (Spill(i)) continue;
    const std::string_view bytes = blocks[i].View();
    const std::size_t header = SkipsHeader(i) ? HeaderLength(bytes, "a layer file") : 0;
    OutputFile& to = *open_[i];
    ForEachKept(header, bytes.size(), SkipOf(skip, i), [&](std::uint64_t start, std::uint64_t end) {
      to.Write(
          bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    });
  }
  appended_ = true;
}

void MergedSet::Finish(const DepartedList* departed) {
  if (departed != nullptr) {
    const std::string path = Unfinished(kDepartedMembersSuffix);
    FilePtr list = OpenFile(path, "wb");
    std::string text = std::string(kDepartedMembersHeading).append(kLineEnd);
    for (const std::string& toid : departed->Toids()) text.append(toid).append(kLineEnd);
    if (std::fwrite(text.data(), 1, text.size(), list.get()) != text.size() ||
        std::fclose(list.release()) != 0) {
      throw ConversionError("cannot write " + path + ": " + std::strerror(errno));
    }
  }
  for (const std::unique_ptr<OutputFile>& file : open_) file->Close();
  for (const OutputFileName& file : files_) Give(file.suffix);
  if (departed != nullptr) Give(kDepartedMembersSuffix);
}

void MergedSet::Remove() noexcept {
  open_.clear();
  std::error_code ignored;
  for (const OutputFileName& file : files_) fs::remove(PathOf(Unfinished(file.suffix)), ignored);
  fs::remove(PathOf(Unfinished(kDepartedMembersSuffix)), ignored);
}

void MergedSet::Open() {
  if (!open_.empty()) return;
  for (const OutputFileName& file : files_) {
    open_.push_back(std::make_unique<OutputFile>());
    open_.back()->Create(Unfinished(file.suffix));
  }
}

// The spill file holds nothing between regions.
bool MergedSet::Spill(std::size_t i) const { return files_[i].role == FileRole::Spill; }

// Each .mif has its header once, the first file's.
bool MergedSet::SkipsHeader(std::size_t i) const {
  return appended_ && files_[i].role == FileRole::Mif;
}

std::string MergedSet::Unfinished(std::string_view suffix) const {
  return base_ + std::string(suffix) + std::string(kUnfinishedSuffix);
}

void MergedSet::Give(std::string_view suffix) {
  MoveReplacing(PathOf(Unfinished(suffix)), PathOf(base_ + std::string(suffix)));
}

void MergedSet::CopyStaged(const std::string& from, OutputFile& to, bool skipHeader,
                           std::span<const ByteRange> skip) {
  FilePtr source = OpenFile(from, "rb");
  std::error_code error;
  const std::uintmax_t size = fs::file_size(PathOf(from), error);
  if (error) throw ConversionError("cannot read " + from + ": " + error.message());
  if (!window_) window_ = std::make_unique_for_overwrite<char[]>(kWindowBytes);
  StagedWindow window(source.get(), from, window_.get());
  const std::uint64_t keepFrom = skipHeader && size > 0 ? HeaderLength(window.At(0), from) : 0;
  // The short runs of a window go to the file together, straight from the window: a chunk's
  // runs are a few kilobytes each, and copied into the file's buffer first they were a
  // write call for every 64 KB and a second copy of every byte.
  gathered_.clear();
  auto writeGathered = [&] {
    to.WriteGathered(gathered_);
    gathered_.clear();
  };
  ForEachKept(keepFrom, size, skip, [&](std::uint64_t start, std::uint64_t end) {
    if (end - start >= kSystemCopyMinimum) {
      writeGathered();
      to.CopyRange(source.get(), start, end - start);
      return;
    }
    while (start < end) {
      if (!window.Holds(start) || gathered_.size() == OutputFile::kGatherTexts) writeGathered();
      const std::string_view bytes = window.At(start);
      const std::size_t step =
          static_cast<std::size_t>(std::min<std::uint64_t>(end - start, bytes.size()));
      gathered_.push_back(bytes.substr(0, step));
      start += step;
    }
  });
  writeGathered();
}

}  // namespace quarvel
