#include "merge/feature_survey.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "engine/byte_source.h"
#include "engine/conversion_error.h"
#include "engine/element_reader.h"
#include "engine/line_source.h"
#include "engine/product_detection.h"
#include "merge/merge_index.h"

namespace quarvel {

namespace {

// Where each feature type's TOID starts on its first line and which line ends it, as its
// translator reads them.
struct SurveyedType {
  std::string_view name;  // at position 7 of the first line
  std::size_t toidStart;
  std::string_view memberEnd;
};

constexpr std::array kTopoTypes = {
    SurveyedType{"TopographicArea", 32, "</osgb:topographicMember>"},
    SurveyedType{"TopographicPoint", 33, "</osgb:topographicMember>"},
    SurveyedType{"TopographicLine", 32, "</osgb:topographicMember>"},
    SurveyedType{"BoundaryLine", 29, "</osgb:boundaryMember>"},
    SurveyedType{"CartographicText", 33, "</osgb:cartographicMember>"},
    SurveyedType{"CartographicSymbol", 35, "</osgb:cartographicMember>"},
};
constexpr std::array kAddressTypes = {
    SurveyedType{"AddressPoint", 29, "</osgb:addressPointMember>"},
};
// On the line after a "networkMember" line.
constexpr std::array kNetworkTypes = {
    SurveyedType{"RoadNode", 25, "</osgb:networkMember>"},
    SurveyedType{"RoadLink", 25, "</osgb:networkMember>"},
};
constexpr std::string_view kVersionTag = "<osgb:version>";

class Surveyor {
 public:
  Surveyor(const std::string& path, Product product)
      : lines_(OpenByteSource(path)), product_(product) {}

  // Runs to the collection's end; stops early, silently, on a fault.
  void Run(FileSurvey& survey) {
    try {
      while (std::optional<std::string_view> line = Next()) {
        if (Step(*line, survey)) return;
      }
    } catch (const std::exception&) {
      // The conversion of the file meets the fault again and reports it.
    }
  }

 private:
  // The left-trimmed line after the current one, or nothing at the end of the file.
  std::optional<std::string_view> Next() {
    lines_.Release(index_ + 1);
    const std::optional<std::string_view> raw = lines_.Line(++index_);
    if (!raw) return std::nullopt;
    return TrimLeft(*raw);
  }
  std::optional<std::string_view> Current() {
    const std::optional<std::string_view> raw = lines_.Line(index_);
    if (!raw) return std::nullopt;
    return TrimLeft(*raw);
  }

  // One pass of the scanner's loop over line; true after the collection's end.
  bool Step(std::string_view line, FileSurvey& survey) {
    if (product_ == Product::ITN && SliceEquals(line, 7, "networkMember")) {
      const std::optional<std::string_view> member = Next();
      if (!member) return true;
      return Visit(*member, kNetworkTypes, survey);
    }
    switch (product_) {
      case Product::Topo:
        return Visit(line, kTopoTypes, survey);
      case Product::Address:
        return Visit(line, kAddressTypes, survey);
      case Product::ITN:
        break;
    }
    return Visit(line, {}, survey);
  }

  bool Visit(std::string_view line, std::span<const SurveyedType> types, FileSurvey& survey) {
    const bool atEnd = EndsCollection(line);
    const bool departed = SliceEquals(line, 7, "departedMember");
    if (departed) NoteDeparted(line, survey);
    for (const SurveyedType& type : types) {
      if (SliceEquals(line, 7, type.name)) {
        ReadFeature(line, type, survey);
        break;
      }
    }
    return atEnd;
  }

  void ReadFeature(std::string_view firstLine, const SurveyedType& type, FileSurvey& survey) {
    FeatureOccurrence occurrence{std::string(FeatureToid(firstLine, type.toidStart)), 0};
    std::string_view value;
    for (;;) {
      const std::optional<std::string_view> line = Next();
      if (!line) return;  // cut off: the conversion fails on it
      if (ElementValue(*line, kVersionTag, value)) {
        occurrence.version = ParseInteger(value, kVersionTag);
      }
      if (IsMemberEnd(*line, type.memberEnd)) break;
    }
    survey.features.push_back(std::move(occurrence));
  }

  // As the departed members list reads the TOID.
  static void NoteDeparted(std::string_view line, FileSurvey& survey) {
    std::string_view toid = line.size() > 52 ? line.substr(52, 16) : std::string_view{};
    survey.departed.emplace_back(toid.substr(0, toid.find('\'')));
  }

  LineSource lines_;
  Product product_;
  std::int64_t index_ = -1;
};

}  // namespace

FileSurvey SurveyFile(const std::string& path, Product product) {
  FileSurvey survey;
  try {
    Surveyor(path, product).Run(survey);
  } catch (const std::exception&) {
    // Unreadable: the conversion reports it.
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
}

}  // namespace quarvel
