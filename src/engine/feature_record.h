// The attributes of the one feature being translated. Strings keep their capacity between
// features, so clearing and refilling the record costs no allocation in the steady state.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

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
inline constexpr std::array<std::string FeatureFields::*, 36> kFeatureTextFields = {
    &FeatureFields::accuracyOfPosition,
    &FeatureFields::addressStatus,
    &FeatureFields::buildingName,
    &FeatureFields::buildingNumber,
    &FeatureFields::deliveryPointSuffix,
    &FeatureFields::department,
    &FeatureFields::dependentLocality,
    &FeatureFields::dependentThoroughfare,
    &FeatureFields::descriptiveGroup,
    &FeatureFields::descriptiveTerm,
    &FeatureFields::doubleDependentLocality,
    &FeatureFields::font,
    &FeatureFields::height,
    &FeatureFields::changeDate,
    &FeatureFields::reasonForChange,
    &FeatureFields::length,
    &FeatureFields::make,
    &FeatureFields::matchStatus,
    &FeatureFields::natureOfRoad,
    &FeatureFields::organisation,
    &FeatureFields::OSAPR,
    &FeatureFields::physicalPresence,
    &FeatureFields::physicalStatus,
    &FeatureFields::POBox,
    &FeatureFields::positionalQuality,
    &FeatureFields::postalAddressDate,
    &FeatureFields::postCode,
    &FeatureFields::postTown,
    &FeatureFields::referenceToTopographicArea,
    &FeatureFields::structureType,
    &FeatureFields::subBuildingName,
    &FeatureFields::textString,
    &FeatureFields::theme,
    &FeatureFields::thoroughfare,
    &FeatureFields::TOID,
    &FeatureFields::versionDate};

// Every text field, in the order of kFeatureTextFields, named at compile time: the calls are
// laid out one after the other with each field's own offset, without a loop through the table
// (a record is cleared for every feature).
template <class Visit, std::size_t... Index>
void VisitTexts(FeatureFields& record, Visit& visit, std::index_sequence<Index...>) {
  (visit(record.*kFeatureTextFields[Index]), ...);
}
}  // namespace detail

template <class Visit>
void FeatureFields::ForEachText(Visit&& visit) {
  detail::VisitTexts(*this, visit, std::make_index_sequence<detail::kFeatureTextFields.size()>{});
}

}  // namespace quarvel
