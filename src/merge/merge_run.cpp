#include "merge/merge_run.h"

#include "engine/merge_index.h"
#include "engine/output_paths.h"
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
  }
  return {};
}

void PrepareMerge(RunSettings& run, const std::string& name, unsigned jobs, MergePlan& plan) {
  plan = {};
  SurveyFiles(run.files, run.product, jobs, plan.index,
              run.departedMembers ? &plan.departed : nullptr);
  run.mergeName = name;
  run.merge = &plan.index;
  run.departedList = &plan.departed;
}

BatchOutcome RunMerge(const MergeSettings& settings, ConversionHost& host) {
  MergePlan plan;
  SurveyFiles(settings.files, settings.product, settings.jobs, plan.index,
              settings.departedMembers ? &plan.departed : nullptr);
  // The files are converted side by side, each into a staging folder without the features
  // the merge leaves out, and appended to the set in file order.
  BatchSettings batch;
  for (const std::string& file : settings.files) batch.files.push_back({file, settings.product});
  batch.outputDirectory = settings.outputDirectory;
  batch.departedMembers = settings.departedMembers;
  batch.charset = settings.charset;
  batch.jobs = settings.jobs;
  batch.lineProgress = settings.lineProgress;
  batch.mergeName = settings.name;
  batch.merge = &plan.index;
  batch.departedList = &plan.departed;
  batch.mergeInMemoryBytes = settings.inMemoryBytes;
  return RunBatch(batch, host);
}

}  // namespace quarvel
