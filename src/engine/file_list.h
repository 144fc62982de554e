// The list of input files as the user names it: folders and wildcards stand for the files they
// hold, the list is sorted, and each file's layer set name is worked out, so that no two files
// of one run write the same set.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

// Sorts as the window's list box does: bytes unsigned, ASCII letter case ignored.
void SortFileList(std::vector<std::string>& files);

// The base name of the layer set an input file name writes. A final ".gz" goes, then a
// three-character extension (".gml", ".xml"); Ordnance Survey's chunk names
// ("5436275-NS8080.gz") carry none, and their last characters tell the chunks apart.
std::string LayerSetNameOf(std::string_view fileName);

// True when two set names are one set where Windows and MapInfo are concerned.
bool SameLayerSetName(std::string_view a, std::string_view b);

// The sentence refusing a run in which first and second would write the one layer set name.
std::string LayerSetClashText(std::string_view first, std::string_view second,
                              std::string_view name);

// The refusal for the first two files of the list that would write the same layer set, or
// nothing when every file writes its own.
std::optional<std::string> FindLayerSetClash(const std::vector<std::string>& files);

// True for a name the run reads as a delivery file: ".gz", ".gml" or ".xml", any case.
bool IsDeliveryFileName(std::string_view name);

struct ExpandedFiles {
  std::vector<std::string> files;  // sorted
  std::string error;               // why the arguments name no usable list; empty when fine
};

// The files that arguments stand for: a folder stands for the delivery files directly in it,
// and, when expandWildcards is set (Windows, whose shells pass them on untouched), a name whose
// last part holds '*' or '?' for the names it matches. Other arguments stay as they are.
ExpandedFiles ExpandFileArguments(const std::vector<std::string>& arguments, bool expandWildcards);

// Whether name matches pattern of '*' (any run) and '?' (any one character, UTF-8 aware),
// with ASCII letter case ignored when ignoreCase is set.
bool MatchesWildcard(std::string_view pattern, std::string_view name, bool ignoreCase);

}  // namespace quarvel
