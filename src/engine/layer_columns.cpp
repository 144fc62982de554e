/*
 * Writes a layer's header and its rows from one column table. The header takes each column's
 * declaration and the row each column's value, both in table order, so the values line up with the
 * declared columns.
 */
#include "engine/layer_columns.h"

#include <vector>

namespace quarvel {

void WriteLayerHeader(OutputFile& mif, std::span<const LayerColumn> columns,
                      std::string_view charset) {
  // Once per layer file: the copy costs nothing beside the file's rows.
  std::vector<ColumnDeclaration> declarations;
  declarations.reserve(columns.size());
  for (const LayerColumn& column : columns) declarations.push_back(column.declaration);
  WriteMifHeader(mif, declarations, charset);
}

void WriteLayerRow(OutputFile& mid, std::span<const LayerColumn> columns,
                   const FeatureFields& record, std::string& buffer, std::string_view supplied) {
  MidRow row(buffer);
  for (const LayerColumn& column : columns) {
    // The tag decides which member pointer is read; the column builders leave the others null, so
    // a tag must match the pointer that was set.
    switch (column.value) {
      case ColumnValue::Text:
        row.Text(record.*column.text);
        break;
      case ColumnValue::Raw:
        row.Raw(record.*column.text);
        break;
      case ColumnValue::Integer:
        row.Integer(record.*column.integer);
        break;
      case ColumnValue::Fixed:
        row.Fixed(record.*column.real, column.decimals);
        break;
      case ColumnValue::FixedInteger:
        row.Fixed(record.*column.integer, column.decimals);
        break;
      case ColumnValue::Supplied:
        // Every Supplied column of a row gets this same text.
        row.Text(supplied);
        break;
    }
  }
  row.WriteTo(mid);
}

}  // namespace quarvel
