// What every Topography feature type reads and writes alike: the properties they all carry,
// and the columns those give, around each type's own ones.
#pragma once

#include <array>
#include <cstddef>

#include "engine/common_elements.h"
#include "engine/element_reader.h"
#include "engine/feature_record.h"
#include "engine/layer_columns.h"

namespace quarvel {

// The common elements and those every Topography feature adds. A translator applies these and
// then its own table; a line matches at most one tag, so the split reads the same as one table.
inline const ElementRuleSet kTopoCommonElements{
    kCommonElements,
    {
        ElementRule{"<osgb:featureCode>", ValueKind::Integer, &FeatureFields::featureCode},
        ElementRule{"<osgb:descriptiveTerm>", ValueKind::Text, &FeatureFields::descriptiveTerm},
        ElementRule{"<osgb:make>", ValueKind::Text, &FeatureFields::make},
        ElementRule{"<osgb:physicalLevel>", ValueKind::Integer, &FeatureFields::physicalLevel},
    }};

using TF = FeatureFields;

inline constexpr std::array kTopoHeadColumns =
    JoinColumns(IdentityColumns("char (100)"),
                std::array{IntegerColumn("FeatureCode", "smallint", &TF::featureCode)});
inline constexpr std::array kTopoTailColumns =
    JoinColumns(ChangeColumns("char (50)"),
                std::array{
                    TextColumn("DescriptiveTerm", "char (50)", &TF::descriptiveTerm),
                    TextColumn("Make", "char (12)", &TF::make),
                    IntegerColumn("PhysicalLevel", "smallint", &TF::physicalLevel),
                    TextColumn("PhysicalPresence", "char (60)", &TF::physicalPresence),
                });
inline constexpr std::array<LayerColumn, 0> kNoColumns{};

// A layer's columns: the common head, the type's columns behind the feature code, the common
// tail, the type's columns behind the physical presence.
template <std::size_t M, std::size_t N>
constexpr auto TopoColumns(const std::array<LayerColumn, M>& afterFeatureCode,
                           const std::array<LayerColumn, N>& afterPresence) {
  return JoinColumns(kTopoHeadColumns, afterFeatureCode, kTopoTailColumns, afterPresence);
}

}  // namespace quarvel
