// Which occurrence of each TOID a merge keeps, on arbitrary orders of repeated TOIDs, versions
// and files: exactly one per TOID, of its highest version, and of those the first in file
// order, when the occurrences are judged in file order as the conversion judges them.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "merge/merge_index.h"
#include "fuzz_support.h"

namespace {

using quarvel::fuzz::Check;

// Numeric TOIDs of several lengths (leading zeros count), and TOIDs of other shapes.
const std::vector<std::string> kToids = {"1000000012345001",
                                         "1000000012345002",
                                         "0000000000000001",
                                         "1",
                                         "01",
                                         "12",
                                         "9999999999999999",
                                         "10000000123450010",
                                         "osgbX",
                                         "",
                                         "1000000012345001a",
                                         "7"};

struct Occurrence {
  std::size_t toid;
  std::int32_t version;
  std::uint32_t file;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<Occurrence> occurrences;
  std::uint32_t file = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    if ((data[i] & 0x80U) != 0) ++file;  // the occurrences after it are in the next file
    occurrences.push_back(
        {(data[i] & 0x7FU) % kToids.size(), static_cast<std::int32_t>(data[i + 1] % 7) - 1, file});
  }
  quarvel::MergeIndex index;
  for (const Occurrence& o : occurrences) index.Note(kToids[o.toid], o.version, o.file);
  index.Seal();

  std::map<std::size_t, std::size_t> kept;  // TOID -> occurrence
  std::set<std::size_t> keptInFile;
  std::uint32_t current = 0;
  for (std::size_t i = 0; i < occurrences.size(); ++i) {
    const Occurrence& o = occurrences[i];
    if (o.file != current) keptInFile.clear();
    current = o.file;
    bool keep = false;
    switch (index.Judge(kToids[o.toid], o.version, o.file)) {
      case quarvel::MergeIndex::Verdict::Keep:
        keep = true;
        break;
      case quarvel::MergeIndex::Verdict::KeepIfFirst:
        keep = keptInFile.insert(o.toid).second;
        break;
      case quarvel::MergeIndex::Verdict::Drop:
        break;
    }
    if (keep) Check(kept.emplace(o.toid, i).second, "a TOID kept twice");
  }
  std::map<std::size_t, std::size_t> best;  // TOID -> first occurrence of its highest version
  for (std::size_t i = 0; i < occurrences.size(); ++i) {
    const auto [at, first] = best.emplace(occurrences[i].toid, i);
    if (!first && occurrences[i].version > occurrences[at->second].version) at->second = i;
  }
  Check(kept == best, "the kept occurrences are not the first of each TOID's highest version");
  Check(index.DistinctFeatures() == best.size(), "the index counts other TOIDs than noted");
  return 0;
}
