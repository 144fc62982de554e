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
  Conversion conversion(host);
  RunSettings& run = conversion.Settings;
  run.files = settings.files;
  run.outputDirectory = settings.outputDirectory;
  run.product = settings.product;
  run.departedMembers = settings.departedMembers;
  run.charset = settings.charset;
  run.scanWorkers = settings.jobs;
  run.lineProgress = settings.lineProgress;
  MergePlan plan;
  PrepareMerge(run, settings.name, settings.jobs, plan);
  BatchOutcome outcome;
  outcome.run = conversion.ConvertFiles();
  outcome.stats = conversion.Stats();
  return outcome;
}

}  // namespace quarvel
