// Small Topography deliveries of square areas, for the tests of merging and updating: an
// area's x tells its occurrences apart in a written set, and a landform goes to the _tf layer.
#pragma once

#include <string>
#include <vector>

namespace quarvel::test {

struct Area {
  std::string toid;  // the digits after "osgb"
  int version;
  int x;
  bool landform = false;
};

// A feature collection of the areas, then the departed members' TOIDs.
std::string AreaDelivery(const std::vector<Area>& areas,
                         const std::vector<std::string>& departed = {});

}  // namespace quarvel::test
