// The properties that Topography features and ITN road links and nodes all carry, read alike:
// each product's translators apply these beside their own rules, so neither folder states
// them again.
#pragma once

#include "engine/element_reader.h"
#include "engine/feature_record.h"

namespace quarvel {

inline const ElementRuleSet kCommonElements = {
    ElementRule{kVersionTag, ValueKind::Integer, &FeatureFields::version},
    ElementRule{"<osgb:versionDate>", ValueKind::Date, &FeatureFields::versionDate},
    ElementRule{"<osgb:theme>", ValueKind::Text, &FeatureFields::theme},
    ElementRule{"<osgb:changeDate>", ValueKind::Date, &FeatureFields::changeDate},
    ElementRule{"<osgb:reasonForChange>", ValueKind::Text, &FeatureFields::reasonForChange},
    ElementRule{"<osgb:descriptiveGroup>", ValueKind::Text, &FeatureFields::descriptiveGroup},
};

}  // namespace quarvel
