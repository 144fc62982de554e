// The layer table against what the translators write: every layer of a product gets objects
// of the kind its row declares (or "none"), so a row that names the wrong kind or a
// translator that writes to another layer's file shows here.
#include "engine/layers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "address_itn/address_itn_layers.h"
#include "support/test_host.h"
#include "topography/topography_layers.h"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

// Gives the spelling under which ObjectsByKeyword counts a kind, so that a layer's declared object
// can be looked up in its map. The two must change together.
std::string KeywordOf(MifObject object) {
  switch (object) {
    case MifObject::Region:
      return "Region";
    case MifObject::Pline:
      return "Pline";
    case MifObject::Point:
      return "Point";
    case MifObject::Text:
      return "Text";
    case MifObject::None:
      return "none";
  }
  // Reached only by a value outside the enumerators. The empty keyword is never counted, so such a
  // layer fails the test for having no objects.
  return {};
}

// The objects of a .mif by the keyword that begins them; "none" is counted as such.
std::map<std::string, int> ObjectsByKeyword(const fs::path& mif) {
  const std::string text = ReadFile(mif);
  // The search starts after the header, so that column names and types are not taken for objects.
  // The 6 added below is the length of "DATA\r\n": found at 200, the first object line starts at
  // 206.
  const std::size_t data = text.find("DATA\r\n");
  std::map<std::string, int> objects;
  if (data == std::string::npos) return objects;
  std::size_t at = data + 6;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    // A last line without a line end still counts: end becomes the text's size, and the step of 2
    // then takes at past it and ends the loop.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    // The space added to each keyword asks for parameters after it. Line and Multipoint are kinds
    // that KeywordOf never returns; they are counted so that one turning up in a layer shows as a
    // wrong kind instead of being passed over.
    for (const std::string keyword : {"Region", "Pline", "Point", "Line", "Multipoint"}) {
      if (line.starts_with(keyword + " ")) ++objects[keyword];
    }
    // Text is compared as a whole line, since it may stand there with nothing after it, which the
    // test for a keyword and a space would miss.
    if (line == "Text" || line == "Text ") ++objects["Text"];
    if (line == "none") ++objects["none"];
    at = end + 2;
  }
  return objects;
}

// The fixtures of a product must between them give every one of its layers at least one object of
// its declared kind; a single fixture need not.
struct ProductCase {
  Product product;
  std::vector<std::string> fixtures;
};

TEST(LayersTest, EveryLayerHoldsObjectsOfTheKindItsRowDeclares) {
  const ProductCase cases[] = {
      {Product::Topo,
       {"topography/areas.gml", "topography/topographic_line.gml",
        "topography/topographic_point.gml", "topography/boundary_line.gml",
        "topography/cartographic_text.gml", "topography/cartographic_symbol.gml"}},
      {Product::Address, {"address_itn/address.gml"}},
      {Product::ITN, {"address_itn/itn.gml"}},
  };
  for (const ProductCase& c : cases) {
    const ProductDescription& product = DescriptionOf(c.product);
    // Counts by layer suffix and then by keyword, added up over all the fixtures of the product
    // before anything is judged.
    std::map<std::string_view, std::map<std::string, int>> seen;
    for (const std::string& fixture : c.fixtures) {
      SCOPED_TRACE(fixture);
      TempDir out;
      RecordingHost host;
      ASSERT_TRUE(Convert(host, {Fixture(fixture)}, out.path(), c.product).completed);
      // The output files carry the input's stem: "topography/areas.gml" gives "areas" followed by
      // each layer's suffix.
      const std::string base = fs::path(fixture).stem().string();
      // Every layer of the product is read after each fixture, including those the fixture is not
      // meant to feed, so an object that lands in another layer's file is counted there.
      for (const LayerDescription& layer : product.layers) {
        for (const auto& [keyword, count] : ObjectsByKeyword(out / (base + layer.MifSuffix()))) {
          seen[layer.suffix][keyword] += count;
        }
      }
    }
    for (const LayerDescription& layer : product.layers) {
      SCOPED_TRACE(std::string(layer.suffix));
      const std::string declared = KeywordOf(layer.object);
      // The lookup adds a zero for a kind that was never seen, so a layer without objects fails
      // here. The loop below then meets that entry harmlessly, as its keyword is the declared one.
      EXPECT_GT(seen[layer.suffix][declared], 0) << "no " << declared << " object written";
      for (const auto& [keyword, count] : seen[layer.suffix]) {
        // "none" may stand beside any declared kind, but a layer declared as None accepts nothing
        // else.
        EXPECT_TRUE(keyword == declared || keyword == "none") << count << " " << keyword;
      }
    }
  }
}

// Each product folder's rows as the engine finds them: an element's member end and
// translator, and the layers its features feed (by their files' suffixes).
struct FeatureRowCase {
  Product product;
  std::string_view element;
  std::string_view memberEnd;
  Translator translate;
  // In the order of the product's layer table, because the comparison is of whole vectors: "_ta"
  // has to stand before "_tf".
  std::vector<std::string_view> layers;
};

TEST(LayersTest, EachProductsElementLeadsToItsTranslatorAndLayers) {
  const FeatureRowCase cases[] = {
      {Product::Topo,
       "TopographicArea",
       "</osgb:topographicMember>",
       &TranslateTopographicArea,
       {"_ta", "_tf"}},
      {Product::Topo,
       "TopographicLine",
       "</osgb:topographicMember>",
       &TranslateTopographicLine,
       {"_tl"}},
      {Product::Topo,
       "TopographicPoint",
       "</osgb:topographicMember>",
       &TranslateTopographicPoint,
       {"_tp"}},
      {Product::Topo, "BoundaryLine", "</osgb:boundaryMember>", &TranslateBoundaryLine, {"_bl"}},
      {Product::Topo,
       "CartographicText",
       "</osgb:cartographicMember>",
       &TranslateCartographicText,
       {"_ct"}},
      {Product::Topo,
       "CartographicSymbol",
       "</osgb:cartographicMember>",
       &TranslateCartographicSymbol,
       {"_cs"}},
      {Product::Address,
       "AddressPoint",
       "</osgb:addressPointMember>",
       &TranslateAddressPoint,
       {"_ad"}},
      {Product::ITN, "RoadLink", "</osgb:networkMember>", &TranslateRoadLink, {"_itnrl"}},
      {Product::ITN, "RoadNode", "</osgb:networkMember>", &TranslateRoadNode, {"_itnrn"}},
  };
  // The cases are written by hand, so the totals are compared to make a newly added feature row
  // fail until it has a case of its own.
  std::size_t featureRows = 0;
  for (const ProductDescription& product : Products()) featureRows += product.features.size();
  EXPECT_EQ(featureRows, std::size(cases)) << "a feature row without its case here";
  for (const FeatureRowCase& c : cases) {
    SCOPED_TRACE(std::string(c.element));
    const ProductDescription& product = DescriptionOf(c.product);
    const FeatureDescription* found = nullptr;
    for (const FeatureDescription& feature : product.features) {
      if (feature.name == c.element) found = &feature;
    }
    // Stops the test before the null pointer is used when no row has the element's name.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->memberEnd, c.memberEnd);
    EXPECT_EQ(found->translate, c.translate);
    // The TOID's digits stand after "<osgb:NAME fid='osgb".
    const std::string firstLine = "<osgb:" + std::string(c.element) + " fid='osgb1000";
    // toidStart counts from 1, hence the minus one. For TopographicArea, "<osgb:" (6), the name
    // (15) and " fid='osgb" (10) take 31 characters, so the digits start at offset 31 and
    // toidStart must be 32.
    EXPECT_EQ(firstLine.substr(found->toidStart - 1), "1000");
    std::vector<std::string_view> fed;
    for (const LayerDescription& layer : product.layers) {
      // The link runs from layer to feature: each layer row names the element that feeds it, so
      // one element may feed several layers.
      if (layer.feature == c.element) fed.push_back(layer.suffix);
    }
    EXPECT_EQ(fed, c.layers);
  }
}

// A translator names its layer's files by its folder's enum: that place in the table must be
// the row of the layer it means.
TEST(LayersTest, EachLayerPlaceIsItsOwnRowInItsProductsTable) {
  struct PlaceCase {
    Product product;
    // Values of all three folders' layer enums are held as a LayerPlace, whose index is the row
    // number in the table of the product beside it.
    LayerPlace place;
    std::string_view suffix;
  };
  const PlaceCase cases[] = {
      {Product::Topo, TopographyLayer::TopographicArea, "_ta"},
      {Product::Topo, TopographyLayer::LandformArea, "_tf"},
      {Product::Topo, TopographyLayer::TopographicLine, "_tl"},
      {Product::Topo, TopographyLayer::TopographicPoint, "_tp"},
      {Product::Topo, TopographyLayer::BoundaryLine, "_bl"},
      {Product::Topo, TopographyLayer::CartographicText, "_ct"},
      {Product::Topo, TopographyLayer::CartographicSymbol, "_cs"},
      {Product::Address, AddressLayer::AddressPoint, "_ad"},
      {Product::ITN, ItnLayer::RoadLink, "_itnrl"},
      {Product::ITN, ItnLayer::RoadNode, "_itnrn"},
  };
  std::size_t layerRows = 0;
  for (const ProductDescription& product : Products()) {
    layerRows += product.layers.size();
    for (const LayerDescription& layer : product.layers) EXPECT_NE(layer.writeHeader, nullptr);
  }
  // The cases have ten different suffixes, so equal totals together with the checks below mean
  // that no row is left out.
  EXPECT_EQ(layerRows, std::size(cases)) << "a layer row without its case here";
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(std::string(c.suffix));
    const std::span<const LayerDescription> layers = DescriptionOf(c.product).layers;
    // Must come before the lookup, as a span does not check its index.
    ASSERT_LT(c.place.index, layers.size());
    EXPECT_EQ(layers[c.place.index].suffix, c.suffix);
  }
  for (std::size_t i = 0; i < Products().size(); ++i) {
    // Keeps a Product's value equal to its position in Products(), so the enum and the table have
    // to be reordered together.
    EXPECT_EQ(static_cast<std::size_t>(Products()[i].product), i) << "in the order of Product";
  }
}

}  // namespace
}  // namespace quarvel::test
