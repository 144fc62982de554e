// A layer's header and its rows come from one column table: each kind of value, in the
// column's place, under the column's name.
#include "engine/layer_columns.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace quarvel {
namespace {

using F = FeatureFields;

std::string Written(OutputFile& file) {
  TextBlock block;
  file.TakeContent(block, 0);
  return std::string(block.View());
}

constexpr std::array kEveryKind = {
    TextColumn("TOID", "char (16)", &F::TOID),
    RawColumn("VersionDate", "date", &F::versionDate),
    IntegerColumn("Version", "integer", &F::version),
    FixedColumn("Area", "decimal (16,6)", &F::calculatedAreaValue, 6),
    FixedColumn("AnchorPosition", "smallint", &F::anchorPosition, 2),
    SuppliedColumn("RoadName", "char (100)"),
    TextColumn("Theme", "char (100)", &F::theme),
};

TEST(LayerColumnsTest, HeaderAndRowFollowTheOneTable) {
  OutputFile mif;
  mif.CreateInMemory();
  WriteLayerHeader(mif, kEveryKind, "UTF-8");
  EXPECT_EQ(Written(mif),
            "version 300\r\n"
            "Charset \"UTF-8\"\r\n"
            "Delimiter \",\"\r\n"
            "CoordSys Earth Projection 8, 79, \"m\", -2, 49, 0.9996012717, 400000, -100000\r\n"
            "Columns 7\r\n"
            "  TOID char (16)\r\n"
            "  VersionDate date\r\n"
            "  Version integer\r\n"
            "  Area decimal (16,6)\r\n"
            "  AnchorPosition smallint\r\n"
            "  RoadName char (100)\r\n"
            "  Theme char (100)\r\n"
            "DATA\r\n"
            "\r\n");

  FeatureFields record;
  record.TOID = "1000000001234567";
  record.versionDate = "2001-11-05";
  record.version = 7;
  record.calculatedAreaValue = 12.3456785;
  record.anchorPosition = 4;
  record.theme = "Roads, Tracks And Paths";
  OutputFile mid;
  mid.CreateInMemory();
  std::string buffer = "left over";
  WriteLayerRow(mid, kEveryKind, record, buffer, "High \"Street\"");
  // A raw value is never quoted, a text one only when it holds a comma or a quote.
  WriteLayerRow(mid, kEveryKind, record, buffer);
  EXPECT_EQ(Written(mid),
            "1000000001234567,2001-11-05,7,12.345679,4.00,\"High \"\"Street\"\"\","
            "\"Roads, Tracks And Paths\"\r\n"
            "1000000001234567,2001-11-05,7,12.345679,4.00,,\"Roads, Tracks And Paths\"\r\n");
}

}  // namespace
}  // namespace quarvel
