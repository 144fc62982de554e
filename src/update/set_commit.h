// The commit that gives an updated set's new layer files the old ones' names so that a power
// cut at any moment leaves either the old set or the new one: the list of files to rename is
// on the disk, ended by a last line, before the first rename.
#pragma once

#include <string>
#include <vector>

#include "update/held_set.h"

namespace quarvel {

// Renames every layer's new files over the held ones in directory, through a commit list.
void CommitSet(const SetPaths& set, const std::string& directory,
               const std::vector<LayerFiles>& layers);

// Finishes a commit that was interrupted, when its list was complete, and else undoes it: the
// new files are removed and the held set stands. True when a commit was finished.
bool FinishInterruptedCommit(const SetPaths& set, const std::string& directory);

}  // namespace quarvel
