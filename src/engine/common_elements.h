// The properties that Topography features and ITN road links and nodes all carry, read alike:
// each product's translators apply these beside their own rules, so neither folder states
// them again.
#pragma once

#include <array>
#include <string_view>

#include "engine/element_reader.h"
#include "engine/feature_record.h"
#include "engine/layer_columns.h"

namespace quarvel {

inline const ElementRuleSet kCommonElements = {
    ElementRule{kVersionTag, ValueKind::Integer, &FeatureFields::version},
    ElementRule{"<osgb:versionDate>", ValueKind::Date, &FeatureFields::versionDate},
    ElementRule{"<osgb:theme>", ValueKind::Text, &FeatureFields::theme},
    ElementRule{"<osgb:changeDate>", ValueKind::Date, &FeatureFields::changeDate},
    ElementRule{"<osgb:reasonForChange>", ValueKind::Text, &FeatureFields::reasonForChange},
    ElementRule{"<osgb:descriptiveGroup>", ValueKind::Text, &FeatureFields::descriptiveGroup},
};

// The columns those properties give, in the two groups in which both products' layers hold
// them; the products differ only in the widths of the theme and the descriptive group.
constexpr std::array<LayerColumn, 4> IdentityColumns(std::string_view themeType) {
  return {
      TextColumn("TOID", "char (16)", &FeatureFields::TOID),
      IntegerColumn("Version", "integer", &FeatureFields::version),
      RawColumn("VersionDate", "date", &FeatureFields::versionDate),
      TextColumn("Theme", themeType, &FeatureFields::theme),
  };
}
constexpr std::array<LayerColumn, 3> ChangeColumns(std::string_view descriptiveGroupType) {
  return {
      RawColumn("LastChangeDate", "date", &FeatureFields::changeDate),
      TextColumn("LastReasonForChange", "char (20)", &FeatureFields::reasonForChange),
      TextColumn("DescriptiveGroup", descriptiveGroupType, &FeatureFields::descriptiveGroup),
  };
}

}  // namespace quarvel
