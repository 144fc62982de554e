#include "engine/feature_record.h"

namespace quarvel {

void FeatureFields::Clear() {
  for (std::string* text : {&accuracyOfPosition,
                            &addressStatus,
                            &buildingName,
                            &buildingNumber,
                            &deliveryPointSuffix,
                            &department,
                            &dependentLocality,
                            &dependentThoroughfare,
                            &descriptiveGroup,
                            &descriptiveTerm,
                            &doubleDependentLocality,
                            &font,
                            &height,
                            &changeDate,
                            &reasonForChange,
                            &length,
                            &make,
                            &matchStatus,
                            &natureOfRoad,
                            &organisation,
                            &OSAPR,
                            &physicalPresence,
                            &physicalStatus,
                            &POBox,
                            &positionalQuality,
                            &postalAddressDate,
                            &postCode,
                            &postTown,
                            &referenceToTopographicArea,
                            &structureType,
                            &subBuildingName,
                            &textString,
                            &theme,
                            &thoroughfare,
                            &TOID,
                            &versionDate}) {
    text->clear();
  }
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
