/*
 * Builds the XML of a small feature collection as one string. AreaDelivery writes the header, then
 * one member per area in the caller's order, then one departedMember per TOID, and closes the
 * collection. TOIDs go in as they are, so they must hold no quotes or markup.
 */
#include "support/area_gml.h"

namespace quarvel::test {
namespace {

std::string AreaFeature(const Area& area) {
  // With x = 3 the ring is 3,0 3,1 4,1 3,0: the first point is repeated because a GML ring must
  // close.
  const std::string x = std::to_string(area.x);
  const std::string x1 = std::to_string(area.x + 1);
  return "<osgb:topographicMember>\n<osgb:TopographicArea fid='osgb" + area.toid +
         "'>\n<osgb:featureCode>10021</osgb:featureCode>\n<osgb:version>" +
         std::to_string(area.version) + "</osgb:version>\n<osgb:descriptiveGroup>" +
         (area.landform ? "Landform" : "Building") +
         "</osgb:descriptiveGroup>\n<gml:outerBoundaryIs>\n<gml:LinearRing>\n<gml:coordinates>" +
         x + ",0 " + x + ",1 " + x1 + ",1 " + x +
         ",0</gml:coordinates>\n</gml:LinearRing>\n</gml:outerBoundaryIs>\n"
         "</osgb:TopographicArea>\n</osgb:topographicMember>\n";
}

}  // namespace

std::string AreaDelivery(const std::vector<Area>& areas, const std::vector<std::string>& departed) {
  std::string text = "<?xml version='1.0' encoding='UTF-8'?>\n<osgb:FeatureCollection fid='c'>\n";
  for (const Area& area : areas) text += AreaFeature(area);
  for (const std::string& toid : departed) {
    text += "<osgb:departedMember><osgb:TopographicArea fid='osgb" + toid +
            "'/></osgb:departedMember>\n";
  }
  return text + "</osgb:FeatureCollection>\n";
}

}  // namespace quarvel::test
