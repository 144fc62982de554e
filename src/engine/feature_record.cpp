#include "engine/feature_record.h"

namespace quarvel {

namespace detail {
const std::array<std::string FeatureFields::*, 36> kFeatureTextFields = {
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
}  // namespace detail

void FeatureFields::Clear() {
  ForEachText([](std::string& text) { text.clear(); });
  nonAsciiText = false;
  anchorPosition = 0;
  calculatedAreaValue = 0.0;
  featureCode = 0;
  heightAboveDatum = 0.0;
  multipleOccupancyCount = 0;
  orientation = 0.0;
  physicalLevel = 0;
  version = 0;
}

}  // namespace quarvel
