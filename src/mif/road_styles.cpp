// The road pen table: a link's classification chooses colour, width and line pattern, and a
// dual carriageway draws differently for the classes that have a form of their own.
#include <array>
#include <string_view>

#include "mif/styles.h"

namespace quarvel {

namespace {

constexpr std::string_view kDefaultRoadPen = "Pen (1,2,0)";
constexpr std::string_view kDualCarriageway = "Dual Carriageway";

struct RoadStyleRule {
  std::string_view descriptiveTerm;
  std::string_view pen;
  std::string_view dualCarriagewayPen;  // the same as pen where the form of way does not matter
};

// Motorway narrows and Local Street turns dark grey as a dual carriageway; every other class
// with a form of its own widens from 1 to 2 pixels.
constexpr std::array kRoadStyleRules = {
    RoadStyleRule{"Motorway", "Pen (2,2,39423)", "Pen (1,2,39423)"},
    RoadStyleRule{"Primary Route", "Pen (1,2,39270)", "Pen (2,2,39270)"},
    RoadStyleRule{"A Road", "Pen (1,2,16711833)", "Pen (2,2,16711833)"},
    RoadStyleRule{"B Road", "Pen (1,2,16750848)", "Pen (2,2,16750848)"},
    RoadStyleRule{"Minor Road", "Pen (1,2,16776960)", "Pen (2,2,16776960)"},
    RoadStyleRule{"Local Street", "Pen (1,2,16777215)", "Pen (2,2,6316128)"},
    RoadStyleRule{"Private Road - Publically Accessible", "Pen (1,2,12632319)",
                  "Pen (2,2,12632319)"},
    RoadStyleRule{"Private Road - Restricted Access", "Pen (1,6,12632319)", "Pen (2,6,12632319)"},
    RoadStyleRule{"Pedestrianised Street", "Pen (1,6,10066329)", "Pen (1,6,10066329)"},
    RoadStyleRule{"Alley", "Pen (1,6,10066329)", "Pen (1,6,10066329)"},
};

}  // namespace

std::string_view RoadPen(std::string_view descriptiveTerm, std::string_view natureOfRoad) {
  for (const RoadStyleRule& rule : kRoadStyleRules) {
    if (descriptiveTerm != rule.descriptiveTerm) continue;
    return natureOfRoad == kDualCarriageway ? rule.dualCarriagewayPen : rule.pen;
  }
  return kDefaultRoadPen;
}

}  // namespace quarvel
