// What every Topography feature type reads and writes alike: the properties they all carry,
// and the columns and row values those give, around each type's own ones.
#pragma once

#include <array>
#include <cstddef>

#include "engine/element_reader.h"
#include "engine/feature_record.h"
#include "mif/mif_format.h"

namespace quarvel {

// A translator applies these and then its own table; a line matches at most one tag, so the
// split reads the same as one table.
inline const ElementRuleSet kTopoCommonElements = {
    ElementRule{"<osgb:featureCode>", ValueKind::Integer, &FeatureFields::featureCode},
    ElementRule{kVersionTag, ValueKind::Integer, &FeatureFields::version},
    ElementRule{"<osgb:versionDate>", ValueKind::Date, &FeatureFields::versionDate},
    ElementRule{"<osgb:theme>", ValueKind::Text, &FeatureFields::theme},
    ElementRule{"<osgb:changeDate>", ValueKind::Date, &FeatureFields::changeDate},
    ElementRule{"<osgb:reasonForChange>", ValueKind::Text, &FeatureFields::reasonForChange},
    ElementRule{"<osgb:descriptiveGroup>", ValueKind::Text, &FeatureFields::descriptiveGroup},
    ElementRule{"<osgb:descriptiveTerm>", ValueKind::Text, &FeatureFields::descriptiveTerm},
    ElementRule{"<osgb:make>", ValueKind::Text, &FeatureFields::make},
    ElementRule{"<osgb:physicalLevel>", ValueKind::Integer, &FeatureFields::physicalLevel},
};

inline constexpr std::array<ColumnSpec, 5> kTopoHeadColumns = {{{"TOID", "char (16)"},
                                                                {"Version", "integer"},
                                                                {"VersionDate", "date"},
                                                                {"Theme", "char (100)"},
                                                                {"FeatureCode", "smallint"}}};
inline constexpr std::array<ColumnSpec, 7> kTopoTailColumns = {
    {{"LastChangeDate", "date"},
     {"LastReasonForChange", "char (20)"},
     {"DescriptiveGroup", "char (50)"},
     {"DescriptiveTerm", "char (50)"},
     {"Make", "char (12)"},
     {"PhysicalLevel", "smallint"},
     {"PhysicalPresence", "char (60)"}}};
inline constexpr std::array<ColumnSpec, 0> kNoColumns{};

// A layer's columns: the common head, the type's columns behind the feature code, the common
// tail, the type's columns behind the physical presence.
template <std::size_t M, std::size_t N>
constexpr std::array<ColumnSpec, kTopoHeadColumns.size() + M + kTopoTailColumns.size() + N>
TopoColumns(const std::array<ColumnSpec, M>& afterFeatureCode,
            const std::array<ColumnSpec, N>& afterPresence) {
  std::array<ColumnSpec, kTopoHeadColumns.size() + M + kTopoTailColumns.size() + N> columns{};
  std::size_t i = 0;
  for (const ColumnSpec& c : kTopoHeadColumns) columns[i++] = c;
  for (const ColumnSpec& c : afterFeatureCode) columns[i++] = c;
  for (const ColumnSpec& c : kTopoTailColumns) columns[i++] = c;
  for (const ColumnSpec& c : afterPresence) columns[i++] = c;
  return columns;
}

// The row values of kTopoHeadColumns.
inline MidRow& AppendTopoHead(MidRow& row, const FeatureFields& r) {
  return row.Text(r.TOID)
      .Integer(r.version)
      .Raw(r.versionDate)
      .Text(r.theme)
      .Integer(r.featureCode);
}

// The row values of kTopoTailColumns.
inline MidRow& AppendTopoTail(MidRow& row, const FeatureFields& r) {
  return row.Raw(r.changeDate)
      .Text(r.reasonForChange)
      .Text(r.descriptiveGroup)
      .Text(r.descriptiveTerm)
      .Text(r.make)
      .Integer(r.physicalLevel)
      .Text(r.physicalPresence);
}

}  // namespace quarvel
