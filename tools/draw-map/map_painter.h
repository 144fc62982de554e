// Draws MIF layers onto a picture with the styles their clauses give, the whole map fitted to
// the picture's width, north up.
#pragma once

#include <QImage>
#include <vector>

#include "map_objects.h"

namespace drawmap {

// Areas first, then lines, points and text, each kind in the order of the layers, so that
// nothing drawn later hides a smaller feature. An empty picture when nothing has a position.
QImage DrawMap(const std::vector<MifLayer>& layers, int width);

}  // namespace drawmap
