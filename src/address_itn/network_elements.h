// What road links and road nodes write alike; both read kCommonElements (engine/
// common_elements.h), a road link then its own table: a line matches at most one tag, so the
// split reads the same as one table.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/feature_record.h"
#include "engine/layer_columns.h"

namespace quarvel {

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
