// What road links and road nodes read and write alike. A road link applies these and then its own
// table; a line matches at most one tag, so the split reads the same as one table.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/element_reader.h"
#include "engine/feature_record.h"
#include "mif/mif_format.h"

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
inline constexpr std::array<ColumnSpec, 7> kNetworkHeadColumns = {{
    {"TOID", "char (16)"},
    {"Version", "integer"},
    {"VersionDate", "date"},
    {"Theme", "char (30)"},
    {"LastChangeDate", "date"},
    {"LastReasonForChange", "char (20)"},
    {"DescriptiveGroup", "char (20)"},
}};

// The row values of kNetworkHeadColumns.
inline MidRow& AppendNetworkHead(MidRow& row, const FeatureFields& r) {
  return row.Text(r.TOID)
      .Integer(r.version)
      .Raw(r.versionDate)
      .Text(r.theme)
      .Raw(r.changeDate)
      .Text(r.reasonForChange)
      .Text(r.descriptiveGroup);
}

}  // namespace quarvel
