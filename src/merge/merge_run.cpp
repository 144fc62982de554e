#include "merge/merge_run.h"

#include <array>

#include "merge/feature_survey.h"
#include "merge/merge_index.h"

namespace quarvel {

namespace {

bool HoldsPathSeparator(std::string_view name) {
  return name.find_first_of("/\\") != std::string_view::npos;
}
bool HoldsParentReference(std::string_view name) {
  return name.find("..") != std::string_view::npos;
}
// Characters that no file name can hold on one platform or another.
bool HoldsForbiddenCharacter(std::string_view name) {
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 32 ||
        std::string_view("<>:\"|?*").find(c) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}
bool IsEmpty(std::string_view name) { return name.empty(); }

struct NameRule {
  bool (*breaks)(std::string_view);
  std::string_view refusal;
};

constexpr std::array kSetNameRules = {
    NameRule{IsEmpty, "The name of the layer set cannot be empty."},
    NameRule{HoldsPathSeparator,
             "The name of the layer set cannot contain \"/\" or \"\\\": the files are always "
             "created in the output directory."},
    NameRule{HoldsParentReference, "The name of the layer set cannot contain \"..\"."},
    NameRule{HoldsForbiddenCharacter,
             "The name of the layer set cannot contain control characters or any of "
             "< > : \" | ? *"},
};

}  // namespace

std::string_view SetNameRefusal(std::string_view name) {
  for (const NameRule& rule : kSetNameRules) {
    if (rule.breaks(name)) return rule.refusal;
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
