// The line layout of OS MasterMap GML that the scanner relies on, and with it the merge's
// survey, the update and the cutting of a file into parts: the tags looked for and the fixed
// columns where names and TOIDs stand. A product's description reaches its layout; every
// product delivered as MasterMap GML has this one.
#pragma once

#include <cstddef>
#include <string_view>

namespace quarvel {

struct GmlLayout {
  // Where the name of a feature, a member line or a departed member stands on its
  // (left-trimmed) line, 1-based: after the tag's opening "<" and namespace prefix.
  std::string_view tagPrefix;
  std::size_t nameStart;
  // The attribute that a feature's first line holds its TOID in, and what stands between
  // the feature's name and the TOID's digits.
  std::string_view fidAttribute;
  std::string_view fidPrefix;
  // The 0-based column of the TOID on a departed member's line, and a TOID's width.
  std::size_t departedToidColumn;
  std::size_t toidWidth;
  std::string_view departedMember;  // a departed member's element name
  std::string_view versionTag;      // read by every translator and by a merge's survey
  std::string_view collectionEnd;   // the scan ends on the line that holds it
  std::string_view coordinatesTag;  // where a coordinate list begins
  // The 1-based position of coordinatesTag behind a point's opening tag.
  std::size_t pointCoordinatesPosition;
  // The lines that end each kind of member.
  std::string_view topographicMemberEnd;
  std::string_view cartographicMemberEnd;
  std::string_view boundaryMemberEnd;
  std::string_view addressPointMemberEnd;
  std::string_view networkMemberEnd;
};

inline constexpr GmlLayout kMasterMapLayout{
    .tagPrefix = "<osgb:",
    .nameStart = 7,
    .fidAttribute = "fid=",
    .fidPrefix = " fid='osgb",
    .departedToidColumn = 52,
    .toidWidth = 16,
    .departedMember = "departedMember",
    .versionTag = "<osgb:version>",
    .collectionEnd = "</osgb:FeatureCollection>",
    .coordinatesTag = "<gml:coordinates>",
    .pointCoordinatesPosition = 31,  // after "<gml:Point srsName='osgb:BNG'>"
    .topographicMemberEnd = "</osgb:topographicMember>",
    .cartographicMemberEnd = "</osgb:cartographicMember>",
    .boundaryMemberEnd = "</osgb:boundaryMember>",
    .addressPointMemberEnd = "</osgb:addressPointMember>",
    .networkMemberEnd = "</osgb:networkMember>",
};
static_assert(kMasterMapLayout.nameStart == kMasterMapLayout.tagPrefix.size() + 1,
              "names stand right after the tag's prefix");

}  // namespace quarvel
