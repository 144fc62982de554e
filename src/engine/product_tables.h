// Each product's description, rows and all, as its own folder states it: the engine reads
// the products through these and never names a translator. Each is a constant table made
// when the program is compiled, so no order of starting up matters.
//
// A product folder lists its layers once, as a macro of rows that takes two row makers:
//
//   #define QUARVEL_EXAMPLE_LAYERS(OWN, FED)
//     OWN(Name, "_suffix", MifKind, memberEnd)   a layer fed by its own feature element
//                                                <osgb:Name>, which TranslateName reads up
//                                                to kMasterMapLayout.memberEnd
//     FED(Name, "_suffix", MifKind, Element)     a layer that Element's translator also
//                                                writes to
//
// in the order the layer files are written. Every layer's header is written by
// WriteNameHeader. From that one list the makers below declare the translators and header
// writers, number the layers (the enum the translators name their files by) and make the
// table's rows, so the list, the numbering and the table cannot disagree.
#pragma once

#include <array>
#include <string_view>

#include "engine/layers.h"

namespace quarvel {

class FeatureContext;
class OutputFile;

const ProductDescription& TopographyProduct();  // topography/topography_table.cpp
const ProductDescription& AddressProduct();     // address_itn/address_table.cpp
const ProductDescription& ItnProduct();         // address_itn/itn_table.cpp

}  // namespace quarvel

// The layer's name as an enumerator.
#define QUARVEL_LAYER_PLACE(name, ...) name,

// The functions each row's layer and feature element need, defined in the translator's file.
#define QUARVEL_DECLARE_OWN_LAYER(name, ...)                                        \
  void Translate##name(FeatureContext& context, const FeatureDescription& feature); \
  void Write##name##Header(OutputFile& mif, std::string_view charset);
#define QUARVEL_DECLARE_FED_LAYER(name, ...) \
  void Write##name##Header(OutputFile& mif, std::string_view charset);

// The table's rows.
#define QUARVEL_FEATURE_ROW(name, suffix, object, memberEnd) \
  DescribeFeature(#name, kMasterMapLayout.memberEnd, &Translate##name),
#define QUARVEL_NO_FEATURE_ROW(...)
#define QUARVEL_OWN_LAYER_ROW(name, suffix, object, memberEnd) \
  LayerDescription{suffix, MifObject::object, #name, &Write##name##Header},
#define QUARVEL_FED_LAYER_ROW(name, suffix, object, element) \
  LayerDescription{suffix, MifObject::object, #element, &Write##name##Header},

// The enum of a product's layer places, named enumName, from its list of rows.
#define QUARVEL_LAYER_PLACES(enumName, rows) \
  enum class enumName : std::uint8_t { rows(QUARVEL_LAYER_PLACE, QUARVEL_LAYER_PLACE) };

// The table of the product `which`, returned by `function`: its feature and layer rows made
// from `rows` and checked as they are compiled, and the rest of its ProductDescription given
// as designated initialisers after them (.noObjectsText = ..., .title = ..., and whatever
// else sets the product apart).
#define QUARVEL_PRODUCT_TABLE(function, which, rows, ...)                               \
  namespace {                                                                           \
  constexpr std::array kFeatures = {rows(QUARVEL_FEATURE_ROW, QUARVEL_NO_FEATURE_ROW)}; \
  constexpr std::array kLayers = {rows(QUARVEL_OWN_LAYER_ROW, QUARVEL_FED_LAYER_ROW)};  \
  static_assert(RowsHoldTogether(kFeatures, kLayers));                                  \
  constexpr ProductDescription kThisTable{                                              \
      .product = which, .features = kFeatures, .layers = kLayers, __VA_ARGS__};         \
  }                                                                                     \
  const ProductDescription& function() { return kThisTable; }
