// Reads the graphic objects of a .mif file, whoever wrote it: kinds it does not draw and
// objects whose lines are cut short are counted and passed over, never fatal.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

#include "map_objects.h"

namespace drawmap {

MifLayer ReadMif(std::istream& in);

// Reads the file at path; false when it cannot be opened.
bool ReadMifFile(const std::string& path, MifLayer& layer);

// The number of rows of a .mid file (its lines); -1 when it cannot be opened.
long CountMidRows(const std::string& path);

}  // namespace drawmap
