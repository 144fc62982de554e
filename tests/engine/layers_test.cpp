// The layer table against what the translators write: every layer of a product gets objects
// of the kind its row declares (or "none"), so a row that names the wrong kind or a
// translator that writes to another layer's file shows here.
#include "engine/layers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "address_itn/address_itn_translators.h"
#include "support/test_host.h"
#include "topography/topography_translators.h"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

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
  return {};
}

// The objects of a .mif by the keyword that begins them; "none" is counted as such.
std::map<std::string, int> ObjectsByKeyword(const fs::path& mif) {
  const std::string text = ReadFile(mif);
  const std::size_t data = text.find("DATA\r\n");
  std::map<std::string, int> objects;
  if (data == std::string::npos) return objects;
  std::size_t at = data + 6;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    for (const std::string keyword : {"Region", "Pline", "Point", "Line", "Multipoint"}) {
      if (line.starts_with(keyword + " ")) ++objects[keyword];
    }
    if (line == "Text" || line == "Text ") ++objects["Text"];
    if (line == "none") ++objects["none"];
    at = end + 2;
  }
  return objects;
}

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
    std::map<Layer, std::map<std::string, int>> seen;
    for (const std::string& fixture : c.fixtures) {
      SCOPED_TRACE(fixture);
      TempDir out;
      RecordingHost host;
      ASSERT_TRUE(Convert(host, {Fixture(fixture)}, out.path(), c.product).completed);
      const std::string base = fs::path(fixture).stem().string();
      for (const LayerDescription& layer : product.layers) {
        for (const auto& [keyword, count] : ObjectsByKeyword(out / (base + layer.MifSuffix()))) {
          seen[layer.layer][keyword] += count;
        }
      }
    }
    for (const LayerDescription& layer : product.layers) {
      SCOPED_TRACE(std::string(layer.suffix));
      const std::string declared = KeywordOf(layer.object);
      EXPECT_GT(seen[layer.layer][declared], 0) << "no " << declared << " object written";
      for (const auto& [keyword, count] : seen[layer.layer]) {
        EXPECT_TRUE(keyword == declared || keyword == "none") << count << " " << keyword;
      }
    }
  }
}

// Each product folder's rows as the engine finds them: an element's member end and
// translator, and the layers its features feed.
struct FeatureRowCase {
  Product product;
  std::string_view element;
  std::string_view memberEnd;
  Translator translate;
  std::vector<Layer> layers;
};

TEST(LayersTest, EachProductsElementLeadsToItsTranslatorAndLayers) {
  const FeatureRowCase cases[] = {
      {Product::Topo,
       "TopographicArea",
       "</osgb:topographicMember>",
       &TranslateTopographicArea,
       {Layer::TopographicArea, Layer::LandformArea}},
      {Product::Topo,
       "TopographicLine",
       "</osgb:topographicMember>",
       &TranslateTopographicLine,
       {Layer::TopographicLine}},
      {Product::Topo,
       "TopographicPoint",
       "</osgb:topographicMember>",
       &TranslateTopographicPoint,
       {Layer::TopographicPoint}},
      {Product::Topo,
       "BoundaryLine",
       "</osgb:boundaryMember>",
       &TranslateBoundaryLine,
       {Layer::BoundaryLine}},
      {Product::Topo,
       "CartographicText",
       "</osgb:cartographicMember>",
       &TranslateCartographicText,
       {Layer::CartographicText}},
      {Product::Topo,
       "CartographicSymbol",
       "</osgb:cartographicMember>",
       &TranslateCartographicSymbol,
       {Layer::CartographicSymbol}},
      {Product::Address,
       "AddressPoint",
       "</osgb:addressPointMember>",
       &TranslateAddressPoint,
       {Layer::AddressPoint}},
      {Product::ITN, "RoadLink", "</osgb:networkMember>", &TranslateRoadLink, {Layer::RoadLink}},
      {Product::ITN, "RoadNode", "</osgb:networkMember>", &TranslateRoadNode, {Layer::RoadNode}},
  };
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
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->memberEnd, c.memberEnd);
    EXPECT_EQ(found->translate, c.translate);
    // The TOID's digits stand after "<osgb:NAME fid='osgb".
    const std::string firstLine = "<osgb:" + std::string(c.element) + " fid='osgb1000";
    EXPECT_EQ(firstLine.substr(found->toidStart - 1), "1000");
    std::vector<Layer> fed;
    for (const LayerDescription& layer : product.layers) {
      if (layer.feature == c.element) fed.push_back(layer.layer);
    }
    EXPECT_EQ(fed, c.layers);
  }
}

TEST(LayersTest, EveryLayerIsFoundByItsOwnRowUnderItsProduct) {
  for (std::size_t i = 0; i < kLayerCount; ++i) {
    const Layer layer = static_cast<Layer>(i);
    const LayerDescription& row = DescriptionOf(layer);
    EXPECT_EQ(row.layer, layer);
    EXPECT_EQ(
        &DescriptionOf(row.product)
             .layers[i - static_cast<std::size_t>(DescriptionOf(row.product).layers.front().layer)],
        &row);
    EXPECT_NE(row.writeHeader, nullptr);
  }
  for (std::size_t i = 0; i < Products().size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(Products()[i].product), i) << "in the order of Product";
  }
}

}  // namespace
}  // namespace quarvel::test
