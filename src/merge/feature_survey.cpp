#include "merge/feature_survey.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "engine/departed_list.h"
#include "engine/element_reader.h"
#include "engine/layers.h"
#include "engine/product_detection.h"
#include "input/byte_kernels.h"
#include "input/byte_search.h"
#include "input/byte_source.h"
#include "input/conversion_error.h"
#include "input/line_source.h"
#include "merge/merge_index.h"

namespace quarvel {

namespace {

constexpr std::size_t kBlock = std::size_t{256} << 10;
// A feature's first line, and the line before it, are short: a fid attribute further than this from
// the start of its line is no feature's, and this much is kept behind the search.
constexpr std::size_t kLineReach = 4096;

// The last line end in text, or npos. A plain loop: find_last_of calls memchr on its set for
// every byte.
std::size_t LastLineEnd(std::string_view text) {
  for (std::size_t i = text.size(); i > 0; --i) {
    if (IsLineEnd(text[i - 1])) return i - 1;
  }
  return std::string_view::npos;
}

std::size_t FirstLineEnd(std::string_view text) {
  const char* end = text.data() + text.size();
  const char* found = FindLineEnd(text.data(), end);
  return found == end ? std::string_view::npos : static_cast<std::size_t>(found - text.data());
}

// A window over the bytes of a file, read a block at a time: the survey searches the bytes
// and never splits them into lines, which would cost a third of a conversion.
class ByteWindow {
 public:
  explicit ByteWindow(std::unique_ptr<ByteSource> source)
      : source_(std::move(source)), block_(BlockForRest(*source_, kBlock)), buffer_(2 * block_) {}

  // Bytes before offset may be let go: nothing will look at them again.
  void Release(std::uint64_t offset) { floor_ = std::max(floor_, offset); }
  // Where the first needle at or after from begins (kNowhere: nowhere before the end of the
  // input).
  std::uint64_t Find(std::string_view needle, std::uint64_t from) {
    bool unused = false;
    return Search(needle, needle, from, unused);
  }

  // The same for the first of two needles that share their first byte.
  std::uint64_t FindEither(std::string_view first, std::string_view second, std::uint64_t from,
                           bool& isSecond) {
    return Search(first, second, from, isSecond);
  }

  // The bytes [from, to), reading on as far as the input goes; from must still be held.
  std::string_view Bytes(std::uint64_t from, std::uint64_t to) {
    while (base_ + size_ < to && !ended_) ReadMore();
    const std::uint64_t end = std::min<std::uint64_t>(to, base_ + size_);
    return Held().substr(static_cast<std::size_t>(from - base_),
                         static_cast<std::size_t>(end - from));
  }

  std::uint64_t Base() const { return base_; }
  static constexpr std::uint64_t kNowhere = static_cast<std::uint64_t>(-1);

 private:
  std::uint64_t Search(std::string_view first, std::string_view second, std::uint64_t from,
                       bool& isSecond) {
    for (;;) {
      if (from >= base_) {
        const auto start = static_cast<std::size_t>(from - base_);
        const std::size_t at = first == second
                                   ? FindText(Held(), first, start)
                                   : FindEitherText(Held(), first, second, start, isSecond);
        if (at != std::string_view::npos) return base_ + at;
      }
      if (ended_) return kNowhere;
      // A needle may begin in the bytes held and end in the next block.
      const std::size_t overlap = std::max(first.size(), second.size()) - 1;
      from = std::max(from, base_ + size_ - std::min(size_, overlap));
      ReadMore();
    }
  }

  std::string_view Held() const { return {buffer_.data(), size_}; }

  void ReadMore() {
    if (floor_ > base_) {
      const auto dropped = static_cast<std::size_t>(std::min<std::uint64_t>(floor_ - base_, size_));
      std::memmove(buffer_.data(), buffer_.data() + dropped, size_ - dropped);
      size_ -= dropped;
      base_ += dropped;
    }
    if (buffer_.size() - size_ < block_) buffer_.Grow(2 * buffer_.size(), size_);
    const std::size_t read = source_->Read(buffer_.data() + size_, block_);
    size_ += read;
    ended_ = read == 0;
  }

  std::unique_ptr<ByteSource> source_;
  std::size_t block_;  // read at a time
  InputBuffer buffer_;
  std::size_t size_ = 0;     // bytes held
  std::uint64_t base_ = 0;   // where the bytes held begin in the file
  std::uint64_t floor_ = 0;  // bytes before it may be let go
  bool ended_ = false;
};

class Surveyor {
 public:
  Surveyor(const std::string& path, Product product)
      : window_(OpenByteSource(path)), product_(product), layout_(*DescriptionOf(product).layout) {}

  void Run(FileSurvey& survey) {
    std::uint64_t pos = 0;
    for (;;) {
      window_.Release(pos > kLineReach ? pos - kLineReach : 0);
      const std::uint64_t hit = window_.Find(layout_.fidAttribute, pos);
      if (hit == ByteWindow::kNowhere) return;
      pos = Visit(hit, survey);
      if (pos == ByteWindow::kNowhere) return;
    }
  }

 private:
  // The line that holds hit, left-trimmed, and where it ends; nothing when its start is out of
  // reach.
  struct Line {
    std::string_view text;
    std::uint64_t start;
    std::uint64_t end;
  };
  std::optional<Line> LineAround(std::uint64_t hit) {
    const std::uint64_t from = std::max(window_.Base(), hit > kLineReach ? hit - kLineReach : 0);
    const std::string_view before = window_.Bytes(from, hit);
    const std::size_t previousEnd = LastLineEnd(before);
    if (previousEnd == std::string_view::npos && from > 0) return std::nullopt;
    const std::uint64_t start =
        previousEnd == std::string_view::npos ? from : from + previousEnd + 1;
    const std::string_view after = window_.Bytes(start, hit + kLineReach);
    const std::size_t end = FirstLineEnd(after);
    const std::string_view text = after.substr(0, end);
    return Line{TrimLeft(text), start, start + text.size()};
  }

  // The line before the one that starts at lineStart, left-trimmed (empty when out of reach).
  std::string_view LineBefore(std::uint64_t lineStart) {
    if (lineStart == 0 || lineStart < window_.Base()) return {};
    const std::uint64_t from =
        std::max(window_.Base(), lineStart > kLineReach ? lineStart - kLineReach : 0);
    std::string_view before = window_.Bytes(from, lineStart);
    while (!before.empty() && IsLineEnd(before.back())) before.remove_suffix(1);
    const std::size_t previousEnd = LastLineEnd(before);
    return TrimLeft(previousEnd == std::string_view::npos ? before
                                                          : before.substr(previousEnd + 1));
  }

  // Looks at the line of a fid attribute as the scanner looks at a line it steps over; returns
  // where the search goes on (after the feature's member end for a feature), or npos after the
  // collection's end.
  std::uint64_t Visit(std::uint64_t hit, FileSurvey& survey) {
    const std::optional<Line> line = LineAround(hit);
    if (!line) return hit + layout_.fidAttribute.size();
    if (StartsDepartedMember(line->text, layout_)) NoteDeparted(line->text, survey);
    if (EndsCollection(line->text, layout_)) return ByteWindow::kNowhere;
    for (const FeatureDescription& type : TypesOf(line->start)) {
      if (SliceEquals(line->text, layout_.nameStart, type.name)) {
        return ReadFeature(*line, type, survey);
      }
    }
    return std::max(line->end, hit + layout_.fidAttribute.size());
  }

  // The types a line can start, as the scanner tests them: network features only on the line
  // after a "networkMember" line.
  std::span<const FeatureDescription> TypesOf(std::uint64_t lineStart) {
    const ProductDescription& product = DescriptionOf(product_);
    if (product.memberLine.empty() ||
        SliceEquals(LineBefore(lineStart), layout_.nameStart, product.memberLine)) {
      return product.features;
    }
    return {};
  }

  // Up to the member's end tag at the start of a line; the last version element at the start
  // of a line before it is the feature's version, as the translators read it. Both are found
  // in one pass over the feature's bytes.
  std::uint64_t ReadFeature(const Line& line, const FeatureDescription& type, FileSurvey& survey) {
    FeatureOccurrence occurrence{std::string(FeatureToid(line.text, type.toidStart)), 0};
    std::uint64_t at = line.end;
    for (;;) {
      bool isVersion = false;
      window_.Release(at > kLineReach ? at - kLineReach : 0);
      at = window_.FindEither(type.memberEnd, layout_.versionTag, at, isVersion);
      if (at == ByteWindow::kNowhere) return at;  // cut off: the conversion fails on it
      const bool atLineStart = AtLineStart(at);
      if (!isVersion && atLineStart) break;
      if (isVersion && atLineStart) occurrence.version = VersionAt(at);
      at += isVersion ? layout_.versionTag.size() : type.memberEnd.size();
    }
    survey.features.push_back(std::move(occurrence));
    return at + type.memberEnd.size();
  }

  std::int32_t VersionAt(std::uint64_t tag) {
    const std::uint64_t from = tag + layout_.versionTag.size();
    std::string_view value = window_.Bytes(from, from + kLineReach);
    value = value.substr(0, std::min(FindEndTag(value, 0), FirstLineEnd(value)));
    return ParseInteger(value, layout_.versionTag);
  }

  // Only blanks and other characters of code 32 or less stand before at on its line (as far
  // back as the window holds).
  bool AtLineStart(std::uint64_t at) {
    const std::string_view before = window_.Bytes(window_.Base(), at);
    for (std::size_t i = before.size(); i > 0; --i) {
      if (IsLineEnd(before[i - 1])) return true;
      if (static_cast<unsigned char>(before[i - 1]) > 32) return false;
    }
    return true;
  }

  void NoteDeparted(std::string_view line, FileSurvey& survey) const {
    survey.departed.emplace_back(DepartedMemberToid(line, layout_));
  }

  ByteWindow window_;
  Product product_;
  const GmlLayout& layout_;
};

}  // namespace

FileSurvey SurveyFile(const std::string& path, Product product) {
  FileSurvey survey;
  try {
    Surveyor(path, product).Run(survey);
  } catch (const std::exception&) {
    // Unreadable, or a version that does not convert: the conversion meets it and reports it.
  }
  return survey;
}

void SurveyFiles(const std::vector<std::string>& files, Product product, unsigned jobs,
                 MergeIndex& index, DepartedList* departed) {
  // Surveys run ahead of the noting by at most a few files, so memory stays bounded.
  const std::size_t ahead = std::max(1U, jobs) + 1;
  std::vector<std::optional<FileSurvey>> results(files.size());
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0;
  std::size_t noted = 0;

  auto work = [&] {
    for (;;) {
      std::size_t mine = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return next >= files.size() || next < noted + ahead; });
        if (next >= files.size()) return;
        mine = next++;
      }
      FileSurvey survey = SurveyFile(files[mine], product);
      {
        std::lock_guard lock(mutex);
        results[mine] = std::move(survey);
      }
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < std::max(1U, jobs) && i < files.size(); ++i) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads than asked for: the calling thread works too
    }
  }

  for (std::size_t file = 0; file < files.size(); ++file) {
    std::optional<FileSurvey> survey;
    {
      std::unique_lock lock(mutex);
      // The calling thread surveys too when the file it waits for is not taken yet.
      while (!results[file]) {
        if (next == file) {
          const std::size_t mine = next++;
          lock.unlock();
          FileSurvey own = SurveyFile(files[mine], product);
          lock.lock();
          results[mine] = std::move(own);
        } else {
          changed.wait(lock);
        }
      }
      survey = std::move(results[file]);
      results[file].reset();
      noted = file + 1;
    }
    changed.notify_all();
    const auto fileIndex = static_cast<std::uint32_t>(file);
    for (const FeatureOccurrence& feature : survey->features) {
      index.Note(feature.toid, feature.version, fileIndex);
    }
    if (departed != nullptr) {
      for (const std::string& toid : survey->departed) departed->Note(toid);
    }
  }
  for (std::thread& thread : threads) thread.join();
  index.Seal();
}

}  // namespace quarvel
