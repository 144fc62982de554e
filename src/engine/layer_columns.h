// A layer's columns as one table: each column's name, its MapInfo type and how its value is
// taken from the feature record, so that the header's column list and every row are written
// from the same rows and cannot fall out of step.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/feature_record.h"
#include "mif/mif_format.h"
#include "mif/output_file.h"

namespace quarvel {

// How a column's value is written (see MidRow).
enum class ColumnValue : std::uint8_t {
  Text,          // a text field, quoted when it must be
  Raw,           // a text field as it stands (dates, numbers kept as GML text)
  Integer,       // an integer field
  Fixed,         // a real field with a fixed number of decimals
  FixedInteger,  // an integer field written like a real one, with decimals
  Supplied,      // a text the translator works out and hands to the row, not a field
};

struct LayerColumn {
  ColumnDeclaration declaration;
  ColumnValue value = ColumnValue::Supplied;
  std::string FeatureFields::*text = nullptr;
  std::int32_t FeatureFields::*integer = nullptr;
  double FeatureFields::*real = nullptr;
  int decimals = 0;
};

constexpr LayerColumn TextColumn(std::string_view name, std::string_view type,
                                 std::string FeatureFields::*field) {
  return {{name, type}, ColumnValue::Text, field};
}
constexpr LayerColumn RawColumn(std::string_view name, std::string_view type,
                                std::string FeatureFields::*field) {
  return {{name, type}, ColumnValue::Raw, field};
}
constexpr LayerColumn IntegerColumn(std::string_view name, std::string_view type,
                                    std::int32_t FeatureFields::*field) {
  return {{name, type}, ColumnValue::Integer, nullptr, field};
}
constexpr LayerColumn FixedColumn(std::string_view name, std::string_view type,
                                  double FeatureFields::*field, int decimals) {
  return {{name, type}, ColumnValue::Fixed, nullptr, nullptr, field, decimals};
}
constexpr LayerColumn FixedColumn(std::string_view name, std::string_view type,
                                  std::int32_t FeatureFields::*field, int decimals) {
  return {{name, type}, ColumnValue::FixedInteger, nullptr, field, nullptr, decimals};
}
constexpr LayerColumn SuppliedColumn(std::string_view name, std::string_view type) {
  return {{name, type}, ColumnValue::Supplied};
}

// The columns of each group in turn, as one layer's table: layers that share groups of
// columns state each group once.
template <std::size_t... Sizes>
constexpr std::array<LayerColumn, (Sizes + ...)> JoinColumns(
    const std::array<LayerColumn, Sizes>&... groups) {
  std::array<LayerColumn, (Sizes + ...)> columns{};
  std::size_t i = 0;
  ((std::copy(groups.begin(), groups.end(), columns.begin() + static_cast<std::ptrdiff_t>(i)),
    i += Sizes),
   ...);
  return columns;
}

// The layer's .mif header with these columns; charset as MIF names it.
void WriteLayerHeader(OutputFile& mif, std::span<const LayerColumn> columns,
                      std::string_view charset);

// The layer's .mid row of record, built in buffer; a Supplied column takes supplied.
void WriteLayerRow(OutputFile& mid, std::span<const LayerColumn> columns,
                   const FeatureFields& record, std::string& buffer,
                   std::string_view supplied = {});

}  // namespace quarvel
