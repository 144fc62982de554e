// Memory of the merge index for a delivery of many features: of a merge, the one part whose
// memory grows with the delivery rather than with the largest feature.
//
//   merge_index_memory [FEATURES]     (10000000 distinct features by default)
//
// The TOIDs are noted as a delivery of 20 chunk files gives them: 16 digits from the
// 1000000... range, mostly ascending with gaps, a tenth from a newer range, and 5 % of each
// file's features repeated by the next file, a third of those at a higher version. The peak
// is VmHWM of this process less its value before the index was made.
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "merge/merge_index.h"
#include "random.h"

namespace {

using bench::Random;

std::uint64_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
  }
  return 0;
}

struct Occurrence {
  std::uint64_t toid;
  std::int32_t version;
};

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t features = 10'000'000;
  if (argc > 2 || (argc == 2 && (features = std::strtoull(argv[1], nullptr, 10)) == 0)) {
    std::fprintf(stderr, "usage: merge_index_memory [FEATURES]\n");
    return 2;
  }
  constexpr std::uint32_t kFiles = 20;
  constexpr double kOverlap = 0.05;

  // The repeats one file hands to the next are held outside the figure: a merge reads them
  // from the files, it does not keep them.
  std::vector<Occurrence> handed;
  std::vector<Occurrence> handedOn;
  const auto room =
      static_cast<std::size_t>(static_cast<double>(features / kFiles) * kOverlap * 2) + 1024;
  for (std::vector<Occurrence>* list : {&handed, &handedOn}) {
    list->resize(room);  // its pages touched now, not while the index grows
    list->clear();
  }
  Random random(20240917);
  const std::uint64_t baseline = PeakResidentBytes();
  const auto started = std::chrono::steady_clock::now();

  quarvel::MergeIndex index;
  // Ranges far enough apart that the two never meet, the older far larger.
  std::uint64_t older = 1000000000000000ULL;
  std::uint64_t newer = 1000000500000000ULL;
  char digits[24];
  const auto note = [&](const Occurrence& occurrence, std::uint32_t file) {
    const auto end = std::to_chars(digits, digits + sizeof digits, occurrence.toid).ptr;
    index.Note(std::string_view(digits, static_cast<std::size_t>(end - digits)), occurrence.version,
               file);
  };
  std::uint64_t noted = 0;
  for (std::uint32_t file = 0; file < kFiles; ++file) {
    const std::uint64_t first = features * file / kFiles;
    const std::uint64_t last = features * (file + 1) / kFiles;
    std::size_t nextRepeat = 0;
    for (std::uint64_t i = first; i < last; ++i) {
      // The previous file's repeats come spread over this file.
      if (nextRepeat < handed.size() && random.Chance(kOverlap)) {
        note(handed[nextRepeat++], file);
        ++noted;
      }
      std::uint64_t& cursor = random.Chance(0.9) ? older : newer;
      cursor += random.Chance(0.001) ? static_cast<std::uint64_t>(random.Between(100, 10000))
                                     : static_cast<std::uint64_t>(random.Between(1, 13));
      const Occurrence occurrence{cursor, static_cast<std::int32_t>(random.Between(1, 12))};
      note(occurrence, file);
      ++noted;
      if (random.Chance(kOverlap)) {
        Occurrence again = occurrence;
        if (random.Chance(1.0 / 3))
          again.version += static_cast<std::int32_t>(random.Between(1, 3));
        handedOn.push_back(again);
      }
    }
    for (; nextRepeat < handed.size(); ++nextRepeat, ++noted) note(handed[nextRepeat], file);
    handed.swap(handedOn);
    handedOn.clear();
  }

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::uint64_t peak = PeakResidentBytes() - baseline;
  const std::size_t distinct = index.DistinctFeatures();
  const std::size_t table = index.TableBytes();
  std::printf("Distinct features: %zu (%llu occurrences noted from %u files)\n", distinct,
              static_cast<unsigned long long>(noted), kFiles);
  std::printf("Table: %zu bytes, %.1f bytes per feature\n", table,
              static_cast<double>(table) / static_cast<double>(distinct));
  std::printf("Peak memory of the index: %llu bytes, %.1f bytes per feature\n",
              static_cast<unsigned long long>(peak),
              static_cast<double>(peak) / static_cast<double>(distinct));
  std::printf("Noted in %.2f s\n", seconds);
  // A count other than the TOIDs made means the figures above are not those of FEATURES.
  if (distinct != features) {
    std::fprintf(stderr, "merge_index_memory: %zu distinct features, %llu made\n", distinct,
                 static_cast<unsigned long long>(features));
    return 1;
  }
  return 0;
}
