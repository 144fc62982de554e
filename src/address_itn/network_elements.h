// What road links and road nodes read and write alike. A road link applies these and then its own
// table; a line matches at most one tag, so the split reads the same as one table.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/element_reader.h"
#include "engine/feature_record.h"
#include "engine/layer_columns.h"

namespace quarvel {

inline const ElementRuleSet kNetworkCommonElements = {
    ElementRule{kVersionTag, ValueKind::Integer, &FeatureFields::version},
    ElementRule{"<osgb:versionDate>", ValueKind::Date, &FeatureFields::versionDate},
    ElementRule{"<osgb:theme>", ValueKind::Text, &FeatureFields::theme},
    ElementRule{"<osgb:changeDate>", ValueKind::Date, &FeatureFields::changeDate},
    ElementRule{"<osgb:reasonForChange>", ValueKind::Text, &FeatureFields::reasonForChange},
    ElementRule{"<osgb:descriptiveGroup>", ValueKind::Text, &FeatureFields::descriptiveGroup},
};

// The columns every road network layer starts with; a road node has no others.
inline constexpr std::array kNetworkHeadColumns = {
    TextColumn("TOID", "char (16)", &FeatureFields::TOID),
    IntegerColumn("Version", "integer", &FeatureFields::version),
    RawColumn("VersionDate", "date", &FeatureFields::versionDate),
    TextColumn("Theme", "char (30)", &FeatureFields::theme),
    RawColumn("LastChangeDate", "date", &FeatureFields::changeDate),
    TextColumn("LastReasonForChange", "char (20)", &FeatureFields::reasonForChange),
    TextColumn("DescriptiveGroup", "char (20)", &FeatureFields::descriptiveGroup),
};

}  // namespace quarvel
