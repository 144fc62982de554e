// The form tables, the small forms' behaviour, the settings file and the file list's order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/conversion.h"
#include "engine/file_list.h"
#include "fake_view.h"
#include "shell_model/dialogs.h"
#include "shell_model/settings_file.h"

namespace quarvel::shell::test {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed afterwards.
class TempFolder {
 public:
  // Must be built inside a test body, since the folder is named after the running test. Two of
  // these in one test would share the folder, and the second would empty it.
  TempFolder() {
    path_ = fs::temp_directory_path() /
            ("quarvel_forms_" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was killed may have left its files here.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  fs::path operator/(const char* name) const { return path_ / name; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Reads in binary so that the \r\n line ends can be compared on Windows too. A missing file gives
// the same empty string as an empty one.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Builders make owners first and place controls inside them: a table that broke this would
// build windows with controls lost outside their frames.
TEST(FormTables, OwnersComeFirstAndHoldTheirControls) {
  for (const FormTable* form :
       {&MainForm(), &AboutForm(), &OutputDirForm(), &FixFilenameForm(), &MergeNameForm()}) {
    std::set<std::string_view> seen;
    for (const ControlEntry& control : form->controls) {
      // Names must be unique within a form, because Find and the fake window's map look controls
      // up by name alone.
      EXPECT_TRUE(seen.insert(control.name).second) << form->name << ": " << control.name;
      Rect area{0, 0, form->width, form->height};
      if (!control.owner.empty()) {
        // The set holds only the entries passed so far, so an owner placed later in the table
        // fails here even though Find would get it.
        EXPECT_TRUE(seen.contains(control.owner)) << form->name << ": " << control.name;
        const ControlEntry* owner = form->Find(control.owner);
        ASSERT_NE(owner, nullptr);
        // A control's place is relative to its owner, so the area starts at 0, 0 again. A control
        // at left 292 and 75 wide needs an area at least 367 wide.
        area = {0, 0, owner->rect.width, owner->rect.height};
      }
      const Rect& r = control.rect;
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.left + r.width <= area.width &&
                  r.top + r.height <= area.height)
          << form->name << ": " << control.name;
    }
  }
}

TEST(FormTables, MainWindowAsTheUserKnowsIt) {
  const FormTable& form = MainForm();
  EXPECT_EQ(form.caption, "QUARVEL");
  EXPECT_EQ(form.width, 540);
  EXPECT_EQ(form.height, 322);
  const ControlEntry* convert = form.Find("BitBtnConvert");
  ASSERT_NE(convert, nullptr);
  EXPECT_EQ(convert->caption, "&Convert");
  EXPECT_EQ(convert->hint, "Convert the file");
  EXPECT_EQ(convert->rect, (Rect{292, 280, 75, 25}));
  EXPECT_EQ(form.Find("RadioButtonITN")->owner, "RadioGroupType");
  EXPECT_TRUE(form.Find("RadioButtonTopo")->Has(kChecked));
  EXPECT_TRUE(form.Find("GroupBoxStats")->Has(kHidden));
  EXPECT_EQ(form.Find("LabelNewFilename")->caption, kNoChange);
  // An unknown name gives null, which is what ends the fake window's climb through the owners.
  EXPECT_EQ(form.Find("Nothing"), nullptr);
}

TEST(SettingsFile, BackslashesAreKeptAsWritten) {
  TempFolder temp;
  // Naming the file does not create it: the read below finds nothing and gives an empty folder.
  const SettingsFile settings((temp / "quarvel.ini").string());
  EXPECT_EQ(settings.ReadDefaultPath(), "");  // no file yet
  ASSERT_TRUE(settings.WriteDefaultPath("C:\\data\\out\\"));
  EXPECT_EQ(Contents(temp / "quarvel.ini"), "[Files]\r\nDefaultPath=C:\\data\\out\\\r\n");
  EXPECT_EQ(settings.ReadDefaultPath(), "C:\\data\\out\\");
  // The second write replaces the line of the first instead of adding another.
  ASSERT_TRUE(settings.WriteDefaultPath(""));  // an empty folder is stored too
  EXPECT_EQ(Contents(temp / "quarvel.ini"), "[Files]\r\nDefaultPath=\r\n");
}

TEST(SettingsFile, OtherSectionsAndKeysStay) {
  // The key stands in two sections, and the wanted one differs in letter case and has blanks
  // around its parts. The lookup must skip [Other], ignore case and trim the value.
  const std::string text =
      "; kept\n[Other]\nDefaultPath=elsewhere\n[files]\nColour=red\n defaultpath = C:\\old \n"
      "[Last]\nx=1\n";
  EXPECT_EQ(IniValue(text, "Files", "DefaultPath"), "C:\\old");
  // The section line keeps its spelling, while the key's line is written anew with the caller's.
  // Every line end becomes \r\n, also on lines that are otherwise untouched.
  EXPECT_EQ(WithIniValue(text, "Files", "DefaultPath", "D:\\new\\"),
            "; kept\r\n[Other]\r\nDefaultPath=elsewhere\r\n[files]\r\nColour=red\r\n"
            "DefaultPath=D:\\new\\\r\n[Last]\r\nx=1\r\n");
  // A section without the key gets it at its end; a file without the section gets both.
  EXPECT_EQ(WithIniValue("[Files]\nColour=red\n[B]\n", "Files", "DefaultPath", "v"),
            "[Files]\r\nColour=red\r\nDefaultPath=v\r\n[B]\r\n");
  // The last line has no line end here. It must get one first, or the new section would run on
  // from x=1.
  EXPECT_EQ(WithIniValue("[B]\nx=1", "Files", "DefaultPath", "v"),
            "[B]\r\nx=1\r\n[Files]\r\nDefaultPath=v\r\n");
  EXPECT_EQ(IniValue("[B]\nDefaultPath=x\n", "Files", "DefaultPath"), "");
}

TEST(SettingsFile, UnwritablePlaceIsReported) {
  TempFolder temp;
  // A plain file where a folder is needed makes the write fail for any user, whereas an
  // administrator could still write to a folder without write permission.
  std::ofstream(temp / "blocker") << "a file, not a folder";
  EXPECT_FALSE(SettingsFile((temp / "blocker" / "quarvel.ini").string()).WriteDefaultPath("x"));
  // A missing folder is made.
  EXPECT_TRUE(SettingsFile((temp / "new" / "quarvel.ini").string()).WriteDefaultPath("x"));
}

TEST(SettingsFile, BesideTheProgramWhenPossible) {
  TempFolder temp;
  // The settings file takes the program's name with the extension replaced by .ini, or added if
  // there is none. The last case has no folder beside the program, so the configuration folder is
  // used.
  EXPECT_EQ(LocateSettingsFile((temp / "quarvel").string(), "/config"),
            (temp / "quarvel.ini").string());
  EXPECT_EQ(LocateSettingsFile((temp / "prog.exe").string(), "/config"),
            (temp / "prog.ini").string());
  EXPECT_EQ(LocateSettingsFile((temp / "missing" / "quarvel").string(), "/config"),
            (fs::path("/config") / "quarvel.ini").string());
}

TEST(FileList, SortsBytesWithAsciiCaseIgnored) {
  // The d is written as \x64 because a plain d right after \xB3 would be read as one more hex
  // digit.
  std::vector<std::string> files = {
      "b.gml", "\xC5\x81\xC3\xB3\x64\xC5\xBA.gml", "C.gml", "a.gml", "A.gml", "Z.gml"};
  SortFileList(files);
  // Names equal but for case are ordered by their bytes, so A.gml (65) comes before a.gml (97)
  // although it was listed after it. The byte C5 is above all ASCII letters, which puts that name
  // last.
  EXPECT_EQ(files, (std::vector<std::string>{"A.gml", "a.gml", "b.gml", "C.gml", "Z.gml",
                                             "\xC5\x81\xC3\xB3\x64\xC5\xBA.gml"}));
}

TEST(OutputDirForm, OkSetsTheFolderAndDefaultAlsoStoresIt) {
  TempFolder temp;
  const SettingsFile settings((temp / "quarvel.ini").string());
  FakeForm main(MainForm());
  FakeForm dialog(OutputDirForm());
  OutputDirModel model(dialog, main, settings);

  model.OkClick("/data/out");
  EXPECT_EQ(main.Text("EditOutputDirectory"), "/data/out");
  EXPECT_EQ(dialog.closed, 1);
  // Must be checked before DefaultClick, which creates the file.
  EXPECT_FALSE(fs::exists(temp / "quarvel.ini"));  // OK alone stores nothing

  model.DefaultClick("/data/keep");
  EXPECT_EQ(main.Text("EditOutputDirectory"), "/data/keep");
  EXPECT_EQ(settings.ReadDefaultPath(), "/data/keep");
  EXPECT_TRUE(dialog.boxes.empty());
}

TEST(OutputDirForm, DefaultThatCannotBeStoredWarnsButIsTaken) {
  TempFolder temp;
  std::ofstream(temp / "blocker") << "x";
  const SettingsFile settings((temp / "blocker" / "quarvel.ini").string());
  FakeForm main(MainForm());
  FakeForm dialog(OutputDirForm());
  // The failed store costs only a warning: the folder still reaches the main window and the dialog
  // still closes as accepted.
  OutputDirModel(dialog, main, settings).DefaultClick("/data/keep");
  EXPECT_EQ(main.Text("EditOutputDirectory"), "/data/keep");
  ASSERT_EQ(dialog.boxes.size(), 1U);
  EXPECT_EQ(dialog.boxes[0].kind, BoxKind::Warning);
  EXPECT_EQ(
      dialog.boxes[0].text,
      "The default directory could not be stored in the settings file " + settings.Path() + ".");
  EXPECT_EQ(dialog.closed, 1);
}

TEST(OutputDirForm, OpensAtTheNearestExistingFolder) {
  TempFolder temp;
  fs::create_directories(temp / "here");
  const std::string here = (temp / "here").string();
  FakeForm main(MainForm());
  FakeForm dialog(OutputDirForm());
  const SettingsFile settings("");
  OutputDirModel model(dialog, main, settings);
  // Not created yet, so the first call below has to climb past both gone and Documents to reach
  // the test's folder.
  const std::string documents = (temp / "Documents").string();
  // An empty box: the first showing opens in the user's documents (or what is left of that
  // path); later ones leave the list where it was.
  EXPECT_EQ(model.FolderToOpen("", documents + "/gone"), temp.path().string());
  fs::create_directories(documents);
  EXPECT_EQ(model.FolderToOpen("", documents), documents);
  // The first argument is the folder the list already stands in. An empty result means the list is
  // to stay there.
  EXPECT_EQ(model.FolderToOpen(here, documents), "");
  EXPECT_EQ(model.FolderToOpen("", ""), "");
  // A folder in the main window's box wins over both arguments. A trailing slash is dropped, and
  // here/gone/deeper climbs through here/gone to here.
  for (const std::string& wanted : {here, here + "/", here + "/gone/deeper"}) {
    main.SetText("EditOutputDirectory", wanted);
    EXPECT_EQ(model.FolderToOpen("", documents), here) << wanted;
    EXPECT_EQ(model.FolderToOpen(documents, documents), here) << wanted;
  }
  // The root is its own parent, so the climb has to end there.
  EXPECT_EQ(NearestExistingFolder("/"), "/");
}

TEST(FixFilenameForm, RefusedNamesKeepTheFormOpen) {
  const std::string separator =
      "The new filename cannot contain \"/\" or \"\\\": the files are always created in the "
      "output directory.";
  const std::string forbidden =
      "The new filename cannot contain control characters or any of < > : \" | ? *";
  // The order of the checks shows in ../escape: it holds both a slash and two dots, and the
  // separator's message is the one expected. A device name is refused with an extension too.
  const std::pair<const char*, std::string> cases[] = {
      {"", "Please enter a new filename."},
      {"../escape", separator},
      {"sub\\name", separator},
      {"a..b", "The new filename cannot contain \"..\"."},
      {"c:name", forbidden},
      {"a\tb", forbidden},
      {"LPT1.gml",
       "The new filename cannot be a name that Windows keeps for a device: CON, PRN, AUX, NUL, "
       "COM1 to COM9 or LPT1 to LPT9, with or without an extension."},
  };
  // Each case gets new forms, so a box or a closed state cannot carry over from the one before.
  for (const auto& [typed, refusal] : cases) {
    FakeForm main(MainForm());
    FakeForm dialog(FixFilenameForm());
    dialog.SetText("EditNewFileName", typed);
    FixFilenameModel(dialog, main).UseNewFilenameClick();
    // Comparing the whole list also proves that a single box was shown for each name.
    EXPECT_EQ(dialog.boxes, (std::vector<Box>{{BoxKind::Error, refusal}})) << typed;
    EXPECT_EQ(dialog.focus, "EditNewFileName");
    EXPECT_EQ(dialog.closed, -1);
    EXPECT_EQ(main.Text("LabelNewFilename"), kNoChange);
  }
}

TEST(FixFilenameForm, AcceptedNameGoesBackWithItsExtension) {
  FakeForm main(MainForm());
  FakeForm dialog(FixFilenameForm());
  dialog.SetText("EditNewFileName", "Łódź short");
  FixFilenameModel(dialog, main).UseNewFilenameClick();
  EXPECT_TRUE(dialog.boxes.empty());
  // The name was typed without an extension, and .gml is added on the way back. Blanks and letters
  // beyond ASCII are accepted.
  EXPECT_EQ(main.Text("LabelNewFilename"), "Łódź short.gml");
  EXPECT_EQ(dialog.closed, 1);

  // A new dialog is needed, since the first one is already marked as closed.
  FakeForm other(FixFilenameForm());
  FixFilenameModel(other, main).DontChangeClick();
  EXPECT_EQ(other.closed, 0);
}

TEST(MergeNameForm, RefusesWhatTheCommandLineRefuses) {
  FakeForm dialog(MergeNameForm());
  // One model serves both attempts: after the refusal the form is still open, and a corrected name
  // is accepted by the next click.
  MergeNameModel model(dialog);
  dialog.SetText("EditSetName", "../x");
  model.OkClick();
  ASSERT_EQ(dialog.boxes.size(), 1U);
  EXPECT_EQ(dialog.boxes[0].kind, BoxKind::Error);
  EXPECT_EQ(dialog.focus, "EditSetName");
  EXPECT_EQ(dialog.closed, -1);
  dialog.SetText("EditSetName", "delivery");
  model.OkClick();
  EXPECT_EQ(dialog.closed, 1);
}

}  // namespace
}  // namespace quarvel::shell::test
