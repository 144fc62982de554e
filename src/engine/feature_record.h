// The attributes of the one feature being translated. Strings keep their capacity between
// features, so clearing and refilling the record costs no allocation in the steady state.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quarvel {

struct FeatureFields {
  std::string accuracyOfPosition;
  std::string addressStatus;
  std::int32_t anchorPosition = 0;
  std::string buildingName;
  std::string buildingNumber;
  double calculatedAreaValue = 0.0;
  std::string deliveryPointSuffix;
  std::string department;
  std::string dependentLocality;
  std::string dependentThoroughfare;
  std::string descriptiveGroup;
  std::string descriptiveTerm;
  std::string doubleDependentLocality;
  std::int32_t featureCode = 0;
  std::string font;
  std::string height;
  double heightAboveDatum = 0.0;
  std::string changeDate;
  std::string reasonForChange;
  std::string length;
  std::string make;
  std::string matchStatus;
  std::int32_t multipleOccupancyCount = 0;
  std::string natureOfRoad;
  std::string organisation;
  double orientation = 0.0;
  std::string OSAPR;
  std::int32_t physicalLevel = 0;
  std::string physicalPresence;
  std::string physicalStatus;
  std::string POBox;
  std::string positionalQuality;
  std::string postalAddressDate;
  std::string postCode;
  std::string postTown;
  std::string referenceToTopographicArea;
  std::string structureType;
  std::string subBuildingName;
  std::string textString;
  std::string theme;
  std::string thoroughfare;
  std::string TOID;
  std::int32_t version = 0;
  std::string versionDate;

  // Some text value read holds a byte above 127, so the feature's text may need converting
  // to the character set of the output; pure ASCII, nearly all of MasterMap, needs nothing.
  bool nonAsciiText = false;

  // Empties every string (keeping its storage) and zeroes every number.
  void Clear();
  // Calls visit(field) for every text field.
  template <class Visit>
  void ForEachText(Visit&& visit);
};

namespace detail {
extern const std::array<std::string FeatureFields::*, 36> kFeatureTextFields;
}

template <class Visit>
void FeatureFields::ForEachText(Visit&& visit) {
  for (std::string FeatureFields::*field : detail::kFeatureTextFields) visit(this->*field);
}

}  // namespace quarvel
