// A delivery merged into one layer set: the files are surveyed for the TOID and version of
// every feature, then converted one after the other into one set of layer files, each TOID
// written once.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion.h"
#include "engine/conversion_host.h"
#include "engine/departed_list.h"
#include "merge/feature_keepers.h"
#include "merge/merge_index.h"
#include "parallel/batch_run.h"

namespace quarvel {

struct MergeSettings {
  std::vector<std::string> files;  // in file order
  std::string outputDirectory;     // empty: the first file's folder
  std::string name;                // of the merged set: NAME_ta.mif and so on
  Product product = Product::Topo;
  bool departedMembers = false;
  OutputCharset charset = OutputCharset::Windows1252;
  unsigned jobs = 1;         // files surveyed at once, and cores each file is converted on
  bool lineProgress = true;  // see RunSettings::lineProgress
  std::uintmax_t inMemoryBytes = BatchSettings{}.mergeInMemoryBytes;  // see BatchSettings
};

// What a conversion needs to merge, kept alive for its run: which occurrence of each TOID is
// kept, and the delivery's departed members.
struct MergePlan {
  MergeIndex index;
  DepartedList departed;
  std::unique_ptr<IndexKeeper> keeper;  // judges each feature against index
};

// Surveys run.files (on up to jobs threads) into plan and sets run up to convert them into
// the one layer set name, as the window does before ConvertFiles.
void PrepareMerge(RunSettings& run, const std::string& name, unsigned jobs, MergePlan& plan);

// Converts the files into the merged set. Statistics are those of the merged set; the run's
// outcome and messages are those of a run of the files, and a failure leaves no file of the
// set behind.
BatchOutcome RunMerge(const MergeSettings& settings, ConversionHost& host);

// Why name cannot name a layer set (it must stay a name in the output directory and be a
// valid file name everywhere), or empty when it can.
std::string_view SetNameRefusal(std::string_view name);

}  // namespace quarvel
