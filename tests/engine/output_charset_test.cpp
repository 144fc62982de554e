// The bytes of the text written are what the MIF header declares: UTF-8 input is converted to
// Windows-1252 (letters composed, letters it lacks as their base letter, the user told how
// many), Latin-1 input passes unchanged, and UTF-8 output keeps the input's bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/text_encoding.h"
#include "support/ogr_readback.h"
#include "support/test_host.h"

namespace quarvel::test {
namespace {

// ConvertWith runs one input under a chosen charset, and the tests compare the bytes of the MIF
// and MID files, the messages to the user and, for the Welsh fixture, what GDAL reads back. These
// names are the fixture's texts in row order. The second spells its é as e with a combining
// accent, so a run that composes letters can be told from one that keeps the bytes.
const std::vector<std::string> kWelshNames = {"Café Dŵr", "Pont-y-pŵl Cafe\u0301", "£5 Ŷ"};

struct CharsetRun {
  RunOutcome outcome;
  std::vector<RecordedMessage> messages;
};

// The charset is set on a Conversion made here and handed to Convert, since it has to be in place
// before the run starts.
CharsetRun ConvertWith(OutputCharset charset, const std::filesystem::path& input,
                       const std::filesystem::path& out, Product product = Product::Topo) {
  RecordingHost host;
  Conversion conversion(host);
  conversion.Settings.charset = charset;
  CharsetRun run;
  run.outcome = Convert(host, {input}, out, product, false, &conversion);
  // The messages are copied out because the host ends with this function.
  run.messages = host.messages;
  return run;
}

TEST(OutputCharset, Utf8TextIsWrittenAsWindows1252AndReadsBackAsTheRightLetters) {
  TempDir out;
  const CharsetRun run =
      ConvertWith(OutputCharset::Windows1252, Fixture("charset/welsh_names.gml"), out.path());
  ASSERT_TRUE(run.outcome.completed) << run.outcome.failureCause;
  // ŵ and Ŷ twice over are not in Windows-1252: told once for the file.
  ASSERT_EQ(run.messages.size(), 1u);
  EXPECT_EQ(run.messages[0].kind, MessageKind::Warning);
  // The three are the ŵ of Dŵr, the ŵ of pŵl and the Ŷ. The e with its combining accent is not
  // counted, because it composes to é, which Windows-1252 has as 0xE9.
  EXPECT_NE(run.messages[0].text.find("3 characters"), std::string::npos) << run.messages[0].text;

  const std::string mif = ReadFile(out / "welsh_names_ct.mif");
  EXPECT_NE(mif.find("Charset \"WindowsLatin1\""), std::string::npos);
  EXPECT_NE(mif.find("\"Caf\xE9 Dwr\""), std::string::npos) << "the MIF text string is converted";
  // The whole file is compared, so row order, CR LF line ends and each column count. The literal
  // is broken after \xA3 because a hex escape takes in all hex digits that follow: "\xA35" would
  // be read as one escape too large for a char.
  EXPECT_EQ(ReadFile(out / "welsh_names_ct.mid"),
            "1000000000000001,0,,,10026,,,Buildings,Pl\xE2s,,0,,0.00,2,2,0.0,Caf\xE9 Dwr\r\n"
            "1000000000000002,0,,,10026,,,Buildings,Sgw\xE2r,,0,,0.00,2,2,0.0,"
            "Pont-y-pwl Caf\xE9\r\n"
            "1000000000000003,0,,,10026,,,Buildings,Plain,,0,,0.00,2,2,0.0,\xA3"
            "5 Y\r\n");

  // (GDAL warns of the AnchorPosition values, "4.00" in a smallint column, as it always has.)
  const OgrReport report = ReadBackWithOgr(out / "welsh_names_ct.mif");
  ASSERT_EQ(report.status, 0) << report.text;
  EXPECT_EQ(report.text.find("ERROR"), std::string::npos) << report.text;
  // GDAL hands the text back as UTF-8, so 0xE9 comes out as the two bytes of é only if the
  // header's charset fits the bytes written.
  EXPECT_EQ(report.FieldValues("TextString"),
            (std::vector<std::string>{"Café Dwr", "Pont-y-pwl Café", "£5 Y"}));
  EXPECT_EQ(report.FieldValues("DescriptiveTerm"),
            (std::vector<std::string>{"Plâs", "Sgwâr", "Plain"}));
}

TEST(OutputCharset, Utf8OutputKeepsTheInputBytesAndSaysSo) {
  TempDir out;
  const CharsetRun run =
      ConvertWith(OutputCharset::Utf8, Fixture("charset/welsh_names.gml"), out.path());
  ASSERT_TRUE(run.outcome.completed) << run.outcome.failureCause;
  // UTF-8 can hold all the letters, so there is no replacement to warn of.
  EXPECT_TRUE(run.messages.empty());
  // The header is checked in all seven layers listed, not just in the one that holds the names.
  for (const char* layer : {"_ta", "_tf", "_tl", "_tp", "_bl", "_ct", "_cs"}) {
    const std::string mif = ReadFile(out / (std::string("welsh_names") + layer + ".mif"));
    EXPECT_NE(mif.find("\r\nCharset \"UTF-8\"\r\n"), std::string::npos) << layer;
  }
  const std::string mid = ReadFile(out / "welsh_names_ct.mid");
  // The search is by bytes: had the second name's accent been composed on the way, it would not be
  // found.
  for (const std::string& name : kWelshNames) {
    EXPECT_NE(mid.find(name), std::string::npos) << name;
  }
  // GDAL reads the original characters back (3.10 and later by the header's word; earlier
  // versions, as here, pass the bytes on as they are).
  const OgrReport report = ReadBackWithOgr(out / "welsh_names_ct.mif");
  ASSERT_EQ(report.status, 0) << report.text;
  EXPECT_EQ(report.text.find("ERROR"), std::string::npos) << report.text;
  EXPECT_EQ(report.FieldValues("TextString"), kWelshNames);
}

// The bytes 0xE9, 0xE2 and 0xA3 mean é, â and £ in Latin-1 and Windows-1252 alike, so they can be
// copied as they are and no letter is lost.
TEST(OutputCharset, TextOfALatin1FilePassesUnchanged) {
  TempDir out;
  const CharsetRun run =
      ConvertWith(OutputCharset::Windows1252, Fixture("charset/latin1_names.gml"), out.path());
  ASSERT_TRUE(run.outcome.completed) << run.outcome.failureCause;
  EXPECT_TRUE(run.messages.empty());
  EXPECT_NE(ReadFile(out / "latin1_names_ct.mid")
                .find("Sgw\xE2r,,0,,0.00,2,2,0.0,Caf\xE9 Pl\xE2s \xA3"
                      "5\r\n"),
            std::string::npos);
}

TEST(OutputCharset, RoadNamesAndAddressValuesAreConvertedToo) {
  TempDir out;
  // The name stands in a Road that refers back to the link by its TOID, so it reaches the link's
  // row by another way than the link's own values do.
  WriteFile(out / "roads.gml",
            "<?xml version='1.0' encoding='UTF-8'?>\n<osgb:FeatureCollection fid='R'>\n"
            "<osgb:networkMember>\n<osgb:RoadLink fid='osgb4000000000000001'>\n"
            "<osgb:descriptiveTerm>A Road</osgb:descriptiveTerm>\n"
            "<gml:coordinates>1,2 3,4</gml:coordinates>\n"
            "</osgb:RoadLink>\n</osgb:networkMember>\n"
            "<osgb:roadMember>\n<osgb:Road fid='osgb4000000000000009'>\n"
            "<osgb:roadName>FFORDD Y BRENIN ŴYN &amp; PLÂS</osgb:roadName>\n"
            "<osgb:networkMember xlink:href='#osgb4000000000000001'/>\n"
            "</osgb:Road>\n</osgb:roadMember>\n</osgb:FeatureCollection>\n");
  const CharsetRun roads =
      ConvertWith(OutputCharset::Windows1252, out / "roads.gml", out.path(), Product::ITN);
  ASSERT_TRUE(roads.outcome.completed) << roads.outcome.failureCause;
  // Three changes meet in one value: Ŵ falls back to W, &amp; becomes a plain &, and Â becomes the
  // single byte 0xC2. The commas at both ends make sure that the field holds nothing else.
  EXPECT_NE(ReadFile(out / "roads_itnrl.mid").find(",FFORDD Y BRENIN WYN & PL\xC2S,"),
            std::string::npos);
  ASSERT_EQ(roads.messages.size(), 1u);
  // The blank after "character" holds the message to the singular, as "1 characters" would not
  // match.
  EXPECT_NE(roads.messages[0].text.find("1 character "), std::string::npos);

  // No encoding is declared here, which XML takes as UTF-8. Ê is in Windows-1252 as 0xCA, so the
  // value is converted without a warning.
  WriteFile(out / "address.gml",
            "<?xml version='1.0'?>\n<osgb:FeatureCollection fid='A'>\n"
            "<osgb:addressPointMember>\n<osgb:AddressPoint fid='osgb1000000000000001'>\n"
            "<osgb:thoroughfare>HEOL Y FRÊNHINES</osgb:thoroughfare>\n"
            "<osgb:postTown>CAERFYRDDIN</osgb:postTown>\n"
            "</osgb:AddressPoint>\n</osgb:addressPointMember>\n</osgb:FeatureCollection>\n");
  const CharsetRun address =
      ConvertWith(OutputCharset::Windows1252, out / "address.gml", out.path(), Product::Address);
  ASSERT_TRUE(address.outcome.completed) << address.outcome.failureCause;
  EXPECT_NE(ReadFile(out / "address_ad.mid").find(",HEOL Y FR\xCANHINES,CAERFYRDDIN,"),
            std::string::npos);
  EXPECT_TRUE(address.messages.empty());
}

// Just a declaration that names another encoding makes the answer false. A missing declaration, a
// missing encoding and an empty start all count as UTF-8, a byte order mark before the declaration
// does no harm, and the encoding's name is matched in either case.
TEST(OutputCharset, TheDeclarationTellsWhetherTheTextIsUtf8) {
  const struct {
    std::string_view start;
    bool utf8;
  } cases[] = {
      {"<?xml version='1.0' encoding='UTF-8'?>", true},
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>", true},
      {"<?xml version='1.0'?>", true},
      {"<osgb:FeatureCollection>", true},
      {"", true},
      {"<?xml version='1.0' encoding='ISO-8859-1'?>", false},
      {"<?xml version='1.0' encoding='windows-1252' standalone='yes'?>", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeclaresUtf8(c.start), c.utf8) << c.start;
  }
}

}  // namespace
}  // namespace quarvel::test
