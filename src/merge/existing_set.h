// Whether a folder already holds a layer set of a name: a merge writes over it, and a set that
// updates have kept current cannot be made again from its delivery, so the front ends ask
// before one is replaced.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarvel {

// The first file in directory that a merge into name could write, of any product (the set
// there may be of another product than the files), as the folder spells it; nothing when there
// is none. Names are compared as Windows and MapInfo compare them, ASCII letter case ignored.
// A folder that cannot be read holds nothing: the run reports it when it writes there.
std::optional<std::string> ExistingSetFile(const std::string& directory, std::string_view name);

}  // namespace quarvel
