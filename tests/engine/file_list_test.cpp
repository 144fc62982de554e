// The file list as a delivery is named: folders, wildcards and one layer set per file.
#include "engine/file_list.h"

#include <gtest/gtest.h>

#include "engine/output_paths.h"
#include "input/native_path.h"
#include "support/test_host.h"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

// A clash is judged on the file name alone, so a/Tile.gml and b/tILE.gml.gz collide although their
// folders differ. The text is compared whole, which also fixes the order of the two names and
// takes the layer set's spelling from the earlier one.
TEST(FileListTest, RefusesTwoFilesOfOneLayerSet) {
  struct Case {
    std::vector<std::string> files;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      // Ordnance Survey's chunks differ in their last characters only.
      {{"d/5436275-NS8080.gz", "d/5436275-NS8082.gz", "d/5436275-NS8280.gz"}, std::nullopt},
      {{"x.gml", "x.xml"},
       "x.gml and x.xml would both write the layer set x: rename one, or use --merge"},
      // Windows and MapInfo see one name in two letter cases.
      {{"a/Tile.gml", "b/tILE.gml.gz"},
       "a/Tile.gml and b/tILE.gml.gz would both write the layer set Tile: rename one, or use "
       "--merge"},
      {{"a.gml", "b.gml", "a.gml"},
       "a.gml and a.gml would both write the layer set a: rename one, or use --merge"},
      {{"tile.gml", "tile.gm"}, std::nullopt},
  };
  for (const Case& c : cases) {
    // front() needs at least one file, so a case with an empty list cannot be added here.
    SCOPED_TRACE(c.files.front());
    EXPECT_EQ(FindLayerSetClash(c.files), c.refusal);
  }
}

TEST(FileListTest, MatchesWildcards) {
  struct Case {
    const char* pattern;
    const char* name;
    bool ignoreCase;
    bool matches;
  };
  const Case cases[] = {
      {"*.gz", "5436275-NS8080.gz", false, true},
      {"*.gz", "5436275-NS8080.GZ", true, true},
      {"*.gz", "5436275-NS8080.GZ", false, false},
      {"*.gz", "tile.gml", true, false},
      {"5436275-NS80??.gz", "5436275-NS8082.gz", true, true},
      {"5436275-NS80??.gz", "5436275-NS808.gz", true, false},
      {"?.gml", "\xC5\x81.gml", true, true},  // one character of two bytes
      {"*a*b*", "xxaxxbxx", false, true},
      {"*a*b", "xxaxxbxxc", false, false},
      {"*", "", false, true},
      {"a*", "", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name, c.ignoreCase), c.matches)
        << c.pattern << " " << c.name;
  }
}

TEST(FileListTest, AFolderStandsForTheDeliveryFilesDirectlyInIt) {
  // The files are made out of order on purpose. The result keeps the order of the arguments,
  // single.gml first, and sorts by name within the folder. notes.txt drops out by its ending and
  // inner/d.gml because subfolders are not entered; a.GML stays, as the ending may be in either
  // letter case.
  TempDir dir;
  const fs::path delivery = dir / "Łódź delivery";
  fs::create_directories(delivery / "inner");
  for (const char* name : {"b-NS8082.gz", "a.GML", "c.xml", "notes.txt", "inner/d.gml"}) {
    WriteFile(delivery / name, "x");
  }
  WriteFile(dir / "single.gml", "x");
  const std::string folder = Utf8Of(delivery);
  // The false leaves wildcards unexpanded; a folder is expanded all the same.
  const ExpandedFiles expanded = ExpandFileArguments({Utf8Of(dir / "single.gml"), folder}, false);
  ASSERT_EQ(expanded.error, "");
  const std::string prefix = DirectoryPrefix(folder);
  EXPECT_EQ(expanded.files, (std::vector<std::string>{Utf8Of(dir / "single.gml"), prefix + "a.GML",
                                                      prefix + "b-NS8082.gz", prefix + "c.xml"}));

  // A folder without delivery files is an error that names it, not just an empty list.
  fs::create_directories(dir / "empty");
  WriteFile(dir / "empty" / "readme.txt", "x");
  const ExpandedFiles none = ExpandFileArguments({Utf8Of(dir / "empty")}, false);
  EXPECT_TRUE(none.files.empty());
  EXPECT_EQ(none.error, "the folder " + Utf8Of(dir / "empty") + " holds no .gz, .gml or .xml file");
}

TEST(FileListTest, WildcardsStandForTheNamesTheyMatchWhereTheShellLeavesThem) {
  TempDir dir;
  const fs::path delivery = dir / "wyjście";
  fs::create_directories(delivery);
  for (const char* name : {"5436275-NS8082.gz", "5436275-NS8080.GZ", "other.gml"}) {
    WriteFile(delivery / name, "x");
  }
  // With true as the second argument below, the pattern is expanded here. "*.gz" also finds the
  // name ending in .GZ, and the result is sorted: NS8080 comes before NS8082 although it was
  // written after it.
  const std::string pattern = DirectoryPrefix(Utf8Of(delivery)) + "*.gz";
  const ExpandedFiles expanded = ExpandFileArguments({pattern}, true);
  ASSERT_EQ(expanded.error, "");
  const std::string prefix = DirectoryPrefix(Utf8Of(delivery));
  EXPECT_EQ(expanded.files,
            (std::vector<std::string>{prefix + "5436275-NS8080.GZ", prefix + "5436275-NS8082.gz"}));

  // A pattern that matches nothing is reported as it was given, folder included.
  const std::string nothing = DirectoryPrefix(Utf8Of(delivery)) + "*.xml";
  EXPECT_EQ(ExpandFileArguments({nothing}, true).error, "no file matches " + nothing);
  // Where the shell expands them, a '*' left in a name is part of the name.
  EXPECT_EQ(ExpandFileArguments({pattern}, false).files, std::vector<std::string>{pattern});
}

}  // namespace
}  // namespace quarvel::test
