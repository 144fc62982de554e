// The computations of the CartographicText translator that need no run state, kept apart so
// that they can be checked case by case.
#pragma once

#include <string>

namespace quarvel {

// The two corners of a MIF text box: (x1, y1) is the top left corner of the rotated text,
// (x2, y2) lies the box's width to the right of it and its height below, unrotated.
struct TextBox {
  double x1 = 0.0;
  double y1 = 0.0;
  double x2 = 0.0;
  double y2 = 0.0;
};

// The box of a text whose anchor point is (x, y): height in ground units as OS MasterMap
// gives it (the box is 1.6 times that high), ratio the measured width of the string over its
// line height, orientation in degrees counter-clockwise, and anchorPosition 0..9 naming the
// point of the box that lies on the anchor.
TextBox ComputeTextBox(double x, double y, double height, double ratio, double orientation,
                       int anchorPosition);

}  // namespace quarvel
