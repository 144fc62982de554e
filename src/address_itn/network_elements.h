// What road links and road nodes write alike; both read kCommonElements (engine/
// common_elements.h), a road link then its own table: a line matches at most one tag, so the
// split reads the same as one table.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/common_elements.h"
#include "engine/feature_record.h"
#include "engine/layer_columns.h"

namespace quarvel {

// The columns every road network layer starts with; a road node has no others.
inline constexpr std::array kNetworkHeadColumns =
    JoinColumns(IdentityColumns("char (30)"), ChangeColumns("char (20)"));

}  // namespace quarvel
