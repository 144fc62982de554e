#include "merge/merge_run.h"

#include <algorithm>
#include <filesystem>

#include "engine/output_paths.h"
#include "input/native_path.h"
#include "merge/batch_merges.h"
#include "merge/feature_survey.h"

namespace quarvel {

std::string_view SetNameRefusal(std::string_view name) {
  switch (FaultOfName(name)) {
    case NameFault::None:
      break;
    case NameFault::Empty:
      return "The name of the layer set cannot be empty.";
    case NameFault::PathSeparator:
      return "The name of the layer set cannot contain \"/\" or \"\\\": the files are always "
             "created in the output directory.";
    case NameFault::ParentReference:
      return "The name of the layer set cannot contain \"..\".";
    case NameFault::ForbiddenCharacter:
      return "The name of the layer set cannot contain control characters or any of "
             "< > : \" | ? *";
    case NameFault::ReservedDeviceName:
      return "The name of the layer set cannot be a name that Windows keeps for a device: "
             "CON, PRN, AUX, NUL, COM1 to COM9 or LPT1 to LPT9, with or without an extension.";
  }
  return {};
}

void PrepareMerge(RunSettings& run, const std::string& name, unsigned jobs, MergePlan& plan) {
  plan.index = {};
  plan.departed = {};
  SurveyFiles(run.files, run.product, jobs, plan.index,
              run.departedMembers ? &plan.departed : nullptr);
  plan.keeper = std::make_unique<IndexKeeper>(plan.index);
  run.mergeName = name;
  run.merge = plan.keeper.get();
  run.departedList = &plan.departed;
}

namespace {

// A file converted in one pass holds what it wrote for every feature until the next file is
// noted, about a twentieth of its size: a larger file is merged with a survey instead.
constexpr std::uintmax_t kOnePassFileBytes = std::uintmax_t{256} << 20;

bool FitsOnePass(const MergeSettings& settings) {
  // A missing output directory is reported once, by the run with a survey.
  std::error_code error;
  if (!settings.outputDirectory.empty() &&
      !std::filesystem::is_directory(PathOf(settings.outputDirectory), error)) {
    return false;
  }
  return std::all_of(settings.files.begin(), settings.files.end(),
                     [](const std::string& file) { return FitsInMemory(file, kOnePassFileBytes); });
}

}  // namespace

BatchOutcome RunMerge(const MergeSettings& settings, ConversionHost& host) {
  BatchSettings batch;
  for (const std::string& file : settings.files) batch.files.push_back({file, settings.product});
  batch.outputDirectory = settings.outputDirectory;
  batch.departedMembers = settings.departedMembers;
  batch.charset = settings.charset;
  batch.jobs = settings.jobs;
  batch.lineProgress = settings.lineProgress;
  batch.mergeInMemoryBytes = settings.inMemoryBytes;
  const MergedSetOptions options{settings.name, settings.product, settings.departedMembers};
  // Repeats at the same version, and higher versions in the next file, are settled as the
  // files are converted; anything else is merged again after a survey of every file.
  if (FitsOnePass(settings)) {
    OnePassMerge onePass(options, settings.files.size());
    batch.merge = &onePass;
    BatchOutcome outcome = RunBatch(batch, host);
    if (!outcome.mergeGaveUp) return outcome;
  }
  // The files are converted side by side, each into a staging folder without the features
  // the merge leaves out, and appended to the set in file order.
  MergePlan plan;
  SurveyFiles(settings.files, settings.product, settings.jobs, plan.index,
              settings.departedMembers ? &plan.departed : nullptr);
  JudgedMerge judged(options, settings.files.size(), plan.index, plan.departed);
  batch.merge = &judged;
  return RunBatch(batch, host);
}

}  // namespace quarvel
