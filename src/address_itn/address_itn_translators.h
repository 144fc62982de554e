// The Address Layer and ITN translators and header writers that the products' tables name;
// each is defined in the file of its feature type.
#pragma once

#include <string_view>

#include "engine/feature_context.h"
#include "engine/layers.h"
#include "mif/output_file.h"

namespace quarvel {

void TranslateAddressPoint(FeatureContext& context, const FeatureDescription& feature);
void WriteAddressPointHeader(OutputFile& mif, std::string_view charset);

void TranslateRoadLink(FeatureContext& context, const FeatureDescription& feature);
void WriteRoadLinkHeader(OutputFile& mif, std::string_view charset);

void TranslateRoadNode(FeatureContext& context, const FeatureDescription& feature);
void WriteRoadNodeHeader(OutputFile& mif, std::string_view charset);

}  // namespace quarvel
