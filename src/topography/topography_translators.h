// The Topography translators and header writers that the product's table names; each is
// defined in the file of its feature type.
#pragma once

#include <string_view>

#include "engine/feature_context.h"
#include "engine/layers.h"
#include "mif/output_file.h"

namespace quarvel {

void TranslateTopographicArea(FeatureContext& context, const FeatureDescription& feature);
void WriteTopographicAreaHeader(OutputFile& mif, std::string_view charset);
// Landform areas have a header of their own but no translator: TranslateTopographicArea writes
// them too, choosing the layer by the descriptive group, and the two headers differ only in the
// name of the area column.
void WriteLandformAreaHeader(OutputFile& mif, std::string_view charset);

void TranslateTopographicLine(FeatureContext& context, const FeatureDescription& feature);
void WriteTopographicLineHeader(OutputFile& mif, std::string_view charset);

void TranslateBoundaryLine(FeatureContext& context, const FeatureDescription& feature);
void WriteBoundaryLineHeader(OutputFile& mif, std::string_view charset);

void TranslateTopographicPoint(FeatureContext& context, const FeatureDescription& feature);
void WriteTopographicPointHeader(OutputFile& mif, std::string_view charset);

// Throws ConversionError when a kept label has no coordinates, or when its string measures 0
// pixels high.
void TranslateCartographicText(FeatureContext& context, const FeatureDescription& feature);
void WriteCartographicTextHeader(OutputFile& mif, std::string_view charset);

// An orientation of 900 becomes 900 / 10 - 180 = -90.0 degrees, in the symbol clause and the row
// alike.
void TranslateCartographicSymbol(FeatureContext& context, const FeatureDescription& feature);
void WriteCartographicSymbolHeader(OutputFile& mif, std::string_view charset);

}  // namespace quarvel
