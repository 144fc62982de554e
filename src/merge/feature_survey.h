// The first of a merge's two passes: each file's features are met as the scanner meets them,
// and only their TOID and version are read, so that the second pass knows which occurrence
// of each TOID to keep.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/conversion.h"

namespace quarvel {

class MergeIndex;
class DepartedList;

struct FeatureOccurrence {
  std::string toid;
  std::int32_t version = 0;
};

struct FileSurvey {
  std::vector<FeatureOccurrence> features;  // in file order
  std::vector<std::string> departed;        // departed members' TOIDs, in file order
};

// The features of product in the file at path, up to the collection's end. A file that cannot
// be read, or a version that does not convert, ends the survey where it stands: the
// conversion of the file then meets the same fault and reports it.
FileSurvey SurveyFile(const std::string& path, Product product);

// Surveys the files on up to jobs threads and notes them, in file order, in index and (when
// departed is given) departed.
void SurveyFiles(const std::vector<std::string>& files, Product product, unsigned jobs,
                 MergeIndex& index, DepartedList* departed);

}  // namespace quarvel
