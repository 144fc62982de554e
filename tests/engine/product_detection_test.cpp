// Telling a file's product from its first feature line.
#include "engine/product_detection.h"

#include <gtest/gtest.h>

#include "input/conversion_error.h"
#include "support/gzip_data.h"
#include "support/test_host.h"

namespace quarvel::test {
namespace {

// ProductOfLine judges a single line, DetectProduct looks through a file for the first line that
// tells, and CheckOneProduct compares the files of one run. Here the line alone is tried.
// networkMember is the one member tag that tells a product, and RoadLink therefore tells none. The
// match minds case, as "topographicArea" shows, and a tag cut short at "Topographic" is not
// enough.
TEST(ProductDetectionTest, EveryRecognitionRowTellsItsProductAndNoOtherLineDoes) {
  struct Case {
    std::string line;
    std::optional<Product> product;
  };
  const std::vector<Case> cases = {
      {"<osgb:TopographicArea fid='osgb1000000347615115'>", Product::Topo},
      {"  \t<osgb:TopographicPoint fid='x'>", Product::Topo},
      {"<osgb:TopographicLine fid='x'>", Product::Topo},
      {"<osgb:BoundaryLine fid='x'>", Product::Topo},
      {"<osgb:CartographicText fid='x'>", Product::Topo},
      {"<osgb:CartographicSymbol fid='x'>", Product::Topo},
      {"<osgb:AddressPoint fid='x'>", Product::Address},
      {"<osgb:networkMember>", Product::ITN},
      // Neither member lines, closing tags, departed members nor the end tell a product.
      {"<osgb:topographicMember>", std::nullopt},
      {"</osgb:TopographicArea>", std::nullopt},
      {"<osgb:departedMember>", std::nullopt},
      {"</osgb:FeatureCollection>", std::nullopt},
      {"<osgb:RoadLink fid='x'>", std::nullopt},
      {"<osgb:topographicArea fid='x'>", std::nullopt},
      {"<osgb:Topographic", std::nullopt},
      {"", std::nullopt},
  };
  // The leading blanks are taken off before the call, which is what lets the indented
  // TopographicPoint row match.
  for (const Case& c : cases) {
    EXPECT_EQ(ProductOfLine(TrimLeft(c.line)), c.product) << c.line;
  }
}

// In mixed.gml the departed feature and the addressPointMember line are passed over, the indented
// AddressPoint decides, and the TopographicArea after it no longer counts.
TEST(ProductDetectionTest, TheFirstFeatureLineOfTheFileDecides) {
  TempDir dir;
  const std::string text =
      "<?xml version='1.0'?>\n<osgb:FeatureCollection>\n"
      "<osgb:departedMember><osgb:DepartedFeature fid='osgb1'/></osgb:departedMember>\n"
      "<osgb:addressPointMember>\r\n  <osgb:AddressPoint fid='osgb2'>\r\n"
      "<osgb:TopographicArea fid='osgb3'>\n</osgb:FeatureCollection>\n";
  WriteFile(dir / "mixed.gml", text);
  // The same text spread over several gzip members must give the same answer, so reading may not
  // depend on where a member ends.
  WriteFile(dir / "mixed.gml.gz", GzipMembers(SplitInto(text, 3)));
  WriteFile(dir / "none.gml",
            "<osgb:FeatureCollection>\n<osgb:departedMember>\n"
            "</osgb:FeatureCollection>\n");
  WriteFile(dir / "empty.gml", "");
  EXPECT_EQ(DetectProduct((dir / "mixed.gml").string()), Product::Address);
  EXPECT_EQ(DetectProduct((dir / "mixed.gml.gz").string()), Product::Address);
  EXPECT_EQ(DetectProduct((dir / "none.gml").string()), std::nullopt);
  // An empty file is readable and merely tells no product, whereas a missing one is an error.
  EXPECT_EQ(DetectProduct((dir / "empty.gml").string()), std::nullopt);
  EXPECT_THROW(DetectProduct((dir / "missing.gml").string()), ConversionError);
}

// One layer set holds one product: the product named, or else that of the first file that
// tells one, decides; files that tell none, or cannot be read, go with any.
TEST(ProductDetectionTest, TheFirstFileOfAnotherProductIsFound) {
  // In the first row departed.gml tells nothing and missing.gml cannot be read, so address.gml
  // sets the product and topo.gml is reported as the other file. In the third, the named ITN
  // stands although no file bears it out, and topo.gml is again the odd one.
  TempDir dir;
  const auto file = [&](const std::string& name, const std::string& firstLine) {
    WriteFile(dir / name,
              "<osgb:FeatureCollection>\n" + firstLine + "\n</osgb:FeatureCollection>\n");
    return (dir / name).string();
  };
  const std::string topo = file("topo.gml", "<osgb:TopographicArea fid='osgb1'>");
  const std::string address = file("address.gml", "<osgb:AddressPoint fid='osgb2'>");
  const std::string departed = file("departed.gml", "<osgb:departedMember>");
  const std::string missing = (dir / "missing.gml").string();
  struct Case {
    std::vector<std::string> files;
    std::optional<Product> named;
    std::optional<Product> product;
    std::optional<std::string> other;
  };
  const std::vector<Case> cases = {
      {{departed, missing, address, topo}, std::nullopt, Product::Address, topo},
      {{topo, departed, topo}, std::nullopt, Product::Topo, std::nullopt},
      {{departed, topo}, Product::ITN, Product::ITN, topo},
      {{address}, Product::Address, Product::Address, std::nullopt},
      {{departed, missing}, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // Unlike DetectProduct, this must not throw for the missing file: the rows that list it expect
    // a result.
    const ProductCheck check = CheckOneProduct(c.files, c.named);
    EXPECT_EQ(check.product, c.product) << c.files.front();
    EXPECT_EQ(check.otherFile, c.other) << c.files.front();
  }
  // With the product already known, address.gml agrees and is passed over, and topo.gml is the
  // first to differ.
  EXPECT_EQ(FileOfOtherProduct({address, topo}, Product::Address), topo);
}

}  // namespace
}  // namespace quarvel::test
