// The computations of the CartographicText translator that need no run state, kept apart so
// that they can be checked case by case.
#pragma once

#include "mif/mif_format.h"

namespace quarvel {

// The box of a text whose anchor point is (x, y): height in ground units as OS MasterMap
// gives it (the box is 1.6 times that high), ratio the measured width of the string over its
// line height, orientation in degrees counter-clockwise, and anchorPosition 0..9 naming the
// point of the box that lies on the anchor.
TextBox ComputeTextBox(double x, double y, double height, double ratio, double orientation,
                       int anchorPosition);

}  // namespace quarvel
