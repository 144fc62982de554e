// The main window's behaviour over a fake window: the splash, a run's states and statistics,
// New File, a failed run, the empty list, closing during a run or an update and the progress
// throttle.
#include "shell_model/main_window_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "fake_view.h"

namespace quarvel::shell::test {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class MainWindowModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("quarvel_model_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "out");
    input_ = (dir_ / "two_areas.gml").string();
    fs::copy_file(fs::path(QUARVEL_FIXTURES) / "shell" / "two_areas.gml", input_);
    output_ = (dir_ / "out").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A model past its splash, on a settings file of its own.
  std::unique_ptr<MainWindowModel> Open() {
    auto model =
        std::make_unique<MainWindowModel>(view_, SettingsFile((dir_ / "quarvel.ini").string()),
                                          (dir_ / "help.html").string(), fake_now());
    model->FormCreate();
    model->FormShow();
    model->Timer1Timer();
    return model;
  }
  // A clock that stands still unless a test moves it.
  MainWindowModel::Clock fake_now() {
    return [this] { return std::chrono::steady_clock::time_point() + now_; };
  }
  void Convert(MainWindowModel& model, bool departed) {
    model.SetFileList({input_});
    view_.SetText("EditOutputDirectory", output_);
    view_["CheckBoxDepartedMembers"].checked = departed;
    model.BitBtnConvertClick();
  }

  fs::path dir_;
  std::string input_;
  std::string output_;
  std::chrono::milliseconds now_{0};
  FakeMainWindow view_;
};

TEST_F(MainWindowModelTest, SplashDisablesTheWindowUntilItsTimer) {
  MainWindowModel model(view_, SettingsFile((dir_ / "quarvel.ini").string()), "");
  model.FormCreate();
  model.FormShow();
  EXPECT_FALSE(view_.formEnabled);
  EXPECT_TRUE(view_.Shown("PanelSplash"));
  EXPECT_FALSE(view_.Shown("LabelSelect"));
  model.Timer1Timer();
  EXPECT_TRUE(view_.formEnabled);
  EXPECT_FALSE(view_.Shown("PanelSplash"));
  EXPECT_TRUE(view_.Shown("LabelSelect"));
}

TEST_F(MainWindowModelTest, CompletedRunShowsStatesAndStatistics) {
  auto model = Open();
  Convert(*model, true);

  EXPECT_EQ(view_.shownStates,
            (std::vector<std::string>{"LabelSelect: Select a MasterMap file, then click Convert...",
                                      "LabelLoading: Loading file - please wait...",
                                      "LabelTranslating: Translating  " + input_,
                                      "LabelTranslationComplete: Closing files...please wait"}));
  EXPECT_EQ(view_.Text("LabelTranslationComplete"), "Files closed - translation complete");
  EXPECT_TRUE(view_.boxes.empty());
  EXPECT_EQ(view_.progressValue, 69);
  EXPECT_EQ(view_.progressMaximum, 69);
  EXPECT_EQ(view_.Text("LabelProgresspercent"), "100.0 %");
  EXPECT_TRUE(view_.Shown("LabelProgresspercent"));
  EXPECT_FALSE(view_.Shown("ProgressBarConvert"));
  EXPECT_EQ(view_.Text("LabelCoordPairs"), "10");

  const std::pair<const char*, const char*> statistics[] = {
      {"LabelNumOfLinesRead", "Number of lines read: 69"},
      {"LabelPolys", "Polygon objects created:  2"},
      {"LabelLines", "Line objects created: 0"},
      {"LabelPoints", "Point objects created: 0"},
      {"LabelText", "Text objects created: 0"},
      {"LabelCartoSymbols", "Cartographic symbols created:  0"},
      {"LabelTotalDMs", "Departed members listed:  1"},
  };
  for (const auto& [label, text] : statistics) {
    EXPECT_EQ(view_.Text(label), text);
    EXPECT_TRUE(view_.Shown(label)) << label;
  }
  EXPECT_FALSE(view_.Shown("BitBtnConvert"));
  EXPECT_TRUE(view_.Shown("BitBtnNewFile"));
  EXPECT_EQ(view_["BitBtnNewFile"].left, 292);
  for (const char* button : {"BitBtnConvert", "BitBtnClose", "BitBtnHelp", "BitBtnAbout"}) {
    EXPECT_TRUE(view_[button].enabled) << button;
  }
  EXPECT_FALSE(view_.Shown("GroupBoxOpenFile"));
  EXPECT_FALSE(view_.Shown("RadioButtonTopo"));
  EXPECT_FALSE(view_.waitCursor);
  EXPECT_TRUE(fs::exists(fs::path(output_) / "two_areas_ta.mif"));
}

// The window stages nothing itself, but a command-line run killed part-way may have left its
// staging folder in the same output directory.
TEST_F(MainWindowModelTest, CompletedRunClearsAKilledRunsStagingFolder) {
  const fs::path abandoned = fs::path(output_) / ".quarvel-batch-42";
  fs::create_directories(abandoned / "0");
  std::ofstream(abandoned / "0" / "two_areas_ta.mif") << "staged";
  auto model = Open();
  Convert(*model, false);
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_TRUE(fs::is_regular_file(fs::path(output_) / "two_areas_ta.mif"));
}

TEST_F(MainWindowModelTest, NewFileResetsAllButProductBoxAndFolder) {
  auto model = Open();
  view_["RadioButtonTopo"].checked = false;
  view_["RadioButtonAddress"].checked = true;
  Convert(*model, false);
  EXPECT_EQ(view_.Text("LabelTranslationComplete"), "Error - no address objects found");
  EXPECT_FALSE(view_.Shown("LabelTotalDMs"));  // the box was not ticked

  model->BitBtnNewFileClick();
  EXPECT_TRUE(view_.Shown("BitBtnConvert"));
  EXPECT_FALSE(view_.Shown("BitBtnNewFile"));
  EXPECT_TRUE(view_.Shown("RadioButtonITN"));
  EXPECT_TRUE(view_.Shown("LabelSelect"));
  EXPECT_FALSE(view_.Shown("GroupBoxStats"));
  EXPECT_FALSE(view_.Shown("LabelProgresspercent"));  // it would stand over the product buttons
  EXPECT_TRUE(view_.items.empty());
  EXPECT_EQ(view_.Text("LabelCoordPairs"), "0");
  EXPECT_EQ(view_.Text("LabelPolys"), "Polygon objects created: ");
  EXPECT_EQ(view_.Text("LabelTotalDMs"), "Departed members listed: ");
  EXPECT_TRUE(view_.Checked("RadioButtonAddress"));
  EXPECT_EQ(view_.Text("EditOutputDirectory"), output_);

  // The totals start again from zero, and the percentage the run shows first is its own.
  view_["RadioButtonAddress"].checked = false;
  view_["RadioButtonTopo"].checked = true;
  std::string firstPercent;
  view_.onEvents = [&] {
    if (firstPercent.empty() && view_.Shown("LabelProgresspercent")) {
      firstPercent = view_.Text("LabelProgresspercent");
    }
  };
  Convert(*model, false);
  EXPECT_EQ(firstPercent, "0.0 %");
  EXPECT_EQ(view_.Text("LabelNumOfLinesRead"), "Number of lines read: 69");
  EXPECT_EQ(view_.Text("LabelPolys"), "Polygon objects created: 2");
}

TEST_F(MainWindowModelTest, EmptyListIsAnErrorAndChangesNothing) {
  auto model = Open();
  model->BitBtnConvertClick();
  EXPECT_EQ(view_.boxes, (std::vector<Box>{{BoxKind::Error, "GML file(s) not selected!"}}));
  EXPECT_TRUE(view_.Shown("LabelSelect"));
  EXPECT_TRUE(view_.Shown("GroupBoxOpenFile"));
  EXPECT_TRUE(view_.Shown("BitBtnConvert"));
  EXPECT_TRUE(view_["BitBtnConvert"].enabled);
  EXPECT_FALSE(view_.Shown("GroupBoxStats"));
}

// Two shown controls of the form itself that cover one another; the status bar runs behind
// the buttons.
std::vector<std::string> OverlappingControls(FakeMainWindow& view) {
  std::vector<std::pair<std::string_view, Rect>> shown;
  for (const ControlEntry& entry : MainForm().controls) {
    if (!entry.owner.empty() || entry.name == "StatusBar1" || !view.Shown(entry.name)) continue;
    const FakeControl& control = view[entry.name];
    shown.emplace_back(entry.name,
                       Rect{control.left, control.top, entry.rect.width, entry.rect.height});
  }
  std::vector<std::string> overlaps;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const Rect& a = shown[i].second;
      const Rect& b = shown[j].second;
      if (a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
          b.top < a.top + a.height) {
        overlaps.push_back(std::string(shown[i].first) + " and " + std::string(shown[j].first));
      }
    }
  }
  return overlaps;
}

// A failed run is no dead end: the list, the folder and the product can be put right and
// Convert pressed again, with the counters going on, or New File empties the list.
TEST_F(MainWindowModelTest, FailedRunOffersTheListAgainAndNewFile) {
  auto model = Open();
  const std::string truncated = (dir_ / "truncated.gml").string();
  std::ofstream(truncated) << "<osgb:FeatureCollection>\n<osgb:queryTime>x</osgb:queryTime>\n";
  const auto fail = [&] {
    view_.boxes.clear();
    model->SetFileList({truncated});
    view_.SetText("EditOutputDirectory", output_);
    model->BitBtnConvertClick();
    ASSERT_EQ(view_.boxes.size(), 1U);
    EXPECT_EQ(view_.boxes[0].kind, BoxKind::Error);
    EXPECT_TRUE(
        view_.boxes[0].text.starts_with("Unable to continue processing GML file: " + truncated));
    for (const char* button :
         {"BitBtnConvert", "BitBtnNewFile", "BitBtnClose", "BitBtnHelp", "BitBtnAbout"}) {
      EXPECT_TRUE(view_.Shown(button) && view_[button].enabled) << button;
    }
    for (const char* shown : {"ListBoxGMLFiles", "BitBtnSelectFiles", "BitBtnDirectory",
                              "RadioButtonITN", "BitBtnUpdate"}) {
      EXPECT_TRUE(view_.Shown(shown)) << shown;
    }
    EXPECT_EQ(view_.items, std::vector<std::string>{truncated});
    EXPECT_EQ(view_["BitBtnNewFile"].left, 372);
    EXPECT_EQ(OverlappingControls(view_), std::vector<std::string>{});
    EXPECT_FALSE(view_.Shown("GroupBoxStats"));
    EXPECT_FALSE(view_.waitCursor);
  };

  // The list put right: the run converts it, its totals going on from the failed run's.
  fail();
  model->SetFileList({input_});
  model->BitBtnConvertClick();
  EXPECT_EQ(view_.Text("LabelTranslationComplete"), "Files closed - translation complete");
  EXPECT_EQ(view_.Text("LabelNumOfLinesRead"), "Number of lines read: 71");
  EXPECT_EQ(view_.Text("LabelPolys"), "Polygon objects created:  2");
  EXPECT_EQ(view_["BitBtnNewFile"].left, 292);  // Convert's place after a completed run
  EXPECT_FALSE(view_.Shown("BitBtnConvert"));
  EXPECT_EQ(OverlappingControls(view_), std::vector<std::string>{});

  // New File after a failure: as after a completed run.
  model->BitBtnNewFileClick();
  fail();
  model->BitBtnNewFileClick();
  EXPECT_TRUE(view_.items.empty());
  EXPECT_FALSE(view_.Shown("BitBtnNewFile"));
  EXPECT_TRUE(view_.Shown("BitBtnConvert"));
  EXPECT_TRUE(view_.Shown("LabelSelect"));
  EXPECT_EQ(OverlappingControls(view_), std::vector<std::string>{});
  Convert(*model, false);
  EXPECT_EQ(view_.Text("LabelNumOfLinesRead"), "Number of lines read: 69");
}

TEST_F(MainWindowModelTest, ButtonsAreLockedWhileTheRunGoes) {
  auto model = Open();
  bool checked = false;
  view_.onEvents = [&] {
    if (checked || !model->Running() || !view_.Shown("LabelTranslating")) return;
    checked = true;
    for (const char* button : {"BitBtnConvert", "BitBtnClose", "BitBtnHelp", "BitBtnAbout"}) {
      EXPECT_FALSE(view_[button].enabled) << button;
    }
    EXPECT_FALSE(view_.Shown("ListBoxGMLFiles"));
    EXPECT_FALSE(view_.Shown("RadioButtonITN"));
  };
  Convert(*model, false);
  EXPECT_TRUE(checked);
}

TEST_F(MainWindowModelTest, ClosingDuringARunStopsItOnlyWhenConfirmed) {
  for (const bool confirm : {false, true}) {
    FakeMainWindow view;
    auto settings = dir_ / (confirm ? "yes.ini" : "no.ini");
    MainWindowModel model(view, SettingsFile(settings.string()), "", fake_now());
    model.Timer1Timer();
    view.answerYes = confirm;
    view.onEvents = [&] {
      if (view.questions.empty()) {
        EXPECT_FALSE(model.FormCloseQuery());
      }
    };
    model.SetFileList({input_});
    view.SetText("EditOutputDirectory", output_);
    model.BitBtnConvertClick();

    EXPECT_EQ(view.questions,
              std::vector<std::string>{"A conversion is in progress. Stop it and close QUARVEL?"});
    EXPECT_TRUE(view.boxes.empty());  // no failure box for a stop the user asked for
    EXPECT_EQ(view.closeRequests, confirm ? 1 : 0);
    EXPECT_EQ(view.Text("LabelTranslationComplete") == "Files closed - translation complete",
              !confirm);
    EXPECT_FALSE(fs::exists(settings));  // nothing is stored until the window closes
    EXPECT_TRUE(model.FormCloseQuery());
    EXPECT_EQ(SettingsFile(settings.string()).ReadDefaultPath(), output_);
  }
}

// Coordinates are reported at every tenth pair; the window is refreshed for reports only
// when its last refresh is 40 ms old, and always at a change of stage.
TEST_F(MainWindowModelTest, ProgressIsShownAtMostEveryFortyMilliseconds) {
  // The first ring of the fixture grows to 1001 pairs: a hundred reports.
  std::ifstream in(input_);
  std::ostringstream text;
  text << in.rdbuf();
  std::string gml = text.str();
  const std::size_t start = gml.find("<gml:coordinates>") + 17;
  std::string ring;
  for (int i = 0; i < 1000; ++i) ring += std::to_string(437000 + i) + ".000,115000.000 ";
  ring += "437000.000,115000.000";
  gml.replace(start, gml.find("</gml:coordinates>") - start, ring);
  std::ofstream(input_, std::ios::trunc) << gml;

  auto standing = Open();
  Convert(*standing, false);
  const int standingPasses = view_.eventPasses;
  // The last figures are shown before the display goes, whatever the clock.
  EXPECT_EQ(view_.Text("LabelCoordPairs"), "1010");  // all the file's pairs
  EXPECT_EQ(view_.progressValue, 69);
  EXPECT_LT(standingPasses, 12);

  FakeMainWindow view;
  MainWindowModel moving(view, SettingsFile((dir_ / "moving.ini").string()), "", [this] {
    now_ += std::chrono::milliseconds(41);
    return std::chrono::steady_clock::time_point() + now_;
  });
  moving.SetFileList({input_});
  view.SetText("EditOutputDirectory", output_);
  moving.BitBtnConvertClick();
  EXPECT_GT(view.eventPasses, standingPasses + 95);
}

// The supply with the sample's first line repeated count times under TOIDs of its own, so
// that its set is large enough for the update's streaming to report progress.
std::string GrownSupply(const fs::path& dir, int count) {
  std::string gml =
      ReadAll(fs::path(QUARVEL_FIXTURES) / ".." / ".." / "examples" / "topography-sample.gml");
  const std::size_t begin =
      gml.rfind("<osgb:topographicMember>", gml.find("<osgb:TopographicLine"));
  const std::size_t end = gml.find("</osgb:topographicMember>", begin) + 25;
  const std::string member = gml.substr(begin, end - begin) + "\n";
  const std::string fid = "osgb1000000012346001";
  std::string copies;
  for (int i = 0; i < count; ++i) {
    std::string copy = member;
    copy.replace(copy.find(fid), fid.size(), "osgb50000000" + std::to_string(10000000 + i));
    copies += copy;
  }
  gml.insert(gml.find("</osgb:FeatureCollection>"), copies);
  const fs::path supply = dir / "supply.gml";
  std::ofstream(supply, std::ios::binary) << gml;
  return supply.string();
}

std::map<std::string, std::string> FolderContents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    contents[entry.path().filename().string()] = ReadAll(entry.path());
  }
  return contents;
}

// Update layer set: the listed files (or, with none listed, the files then chosen) applied to
// the set of the layer file picked, its statistics in a box, and the form back as before the
// run with the list kept.
TEST_F(MainWindowModelTest, UpdateAppliesTheListToThePickedSet) {
  const fs::path fixtures = QUARVEL_FIXTURES;
  const std::string supply = (dir_ / "supply.gml").string();
  const std::string changes = (dir_ / "changes.gml").string();
  fs::copy_file(fixtures / ".." / ".." / "examples" / "topography-sample.gml", supply);
  fs::copy_file(fixtures / "update" / "sample-changes.gml", changes);
  const std::string address = (dir_ / "address.gml").string();
  fs::copy_file(fixtures / "address_itn" / "address.gml", address);
  auto model = Open();
  model->SetFileList({supply});
  view_.SetText("EditOutputDirectory", output_);
  view_["CheckBoxMerge"].checked = true;
  view_.answerMergeName = [] { return std::optional<std::string>("set"); };
  model->BitBtnConvertClick();
  model->BitBtnNewFileClick();
  view_["CheckBoxMerge"].checked = false;
  const std::string areasBefore = ReadAll(dir_ / "out" / "set_ta.mid");

  struct Case {
    std::vector<std::string> list;
    std::optional<std::string> picked;
    std::optional<std::vector<std::string>> asked;  // the files chosen when the list is empty
    std::optional<Box> box;                         // the last box shown; nothing: none
  };
  const std::string layer = (dir_ / "out" / "set_tl.mif").string();
  const std::vector<Case> refusals = {
      {{}, layer, std::nullopt, std::nullopt},
      {{changes}, std::nullopt, std::nullopt, std::nullopt},
      {{address},
       layer,
       std::nullopt,
       Box{BoxKind::Error, address + " is of another product than the layer set set."}},
      {{},
       supply,
       std::vector<std::string>{changes},
       Box{BoxKind::Error, supply + " is not a layer file of a set made with "
                                    "Merge: the set's other layer files "
                                    "must be beside it."}},
  };
  for (const Case& c : refusals) {
    view_.boxes.clear();
    model->SetFileList(c.list);
    view_.chosenLayerFile = c.picked;
    view_.chosenFiles = c.asked;
    model->BitBtnUpdateClick();
    EXPECT_EQ(view_.boxes.empty() ? std::nullopt : std::optional<Box>(view_.boxes.back()), c.box);
    EXPECT_EQ(ReadAll(dir_ / "out" / "set_ta.mid"), areasBefore);
    EXPECT_EQ(view_.FileItems(), c.list);
  }

  // Nothing listed: the set is asked for first, in the output folder, then the changes.
  view_.boxes.clear();
  view_.layerSetFolders.clear();
  model->SetFileList({});
  view_.chosenLayerFile = layer;
  view_.chosenFiles = std::vector<std::string>{changes};
  model->BitBtnUpdateClick();
  EXPECT_EQ(view_.layerSetFolders, std::vector<std::string>{output_});
  ASSERT_FALSE(view_.boxes.empty());
  EXPECT_EQ(view_.boxes.back().kind, BoxKind::Information);
  EXPECT_TRUE(view_.boxes.back().text.starts_with(
      "Features replaced: 1\nFeatures added: 1\nFeatures removed: 1\n"))
      << view_.boxes.back().text;
  EXPECT_TRUE(view_.boxes.back().text.ends_with("Objects in set_cs.mif: 1\nLayer set set updated"))
      << view_.boxes.back().text;
  EXPECT_NE(ReadAll(dir_ / "out" / "set_ta.mid"), areasBefore);
  for (const char* shown : {"GroupBoxOpenFile", "RadioGroupType", "BitBtnUpdate"}) {
    EXPECT_TRUE(view_.Shown(shown)) << shown;
  }
  EXPECT_TRUE(view_["BitBtnConvert"].enabled);
  EXPECT_EQ(view_.FileItems(), std::vector<std::string>{changes});
}

// While the set is streamed the bar moves as during a conversion. Closing the window asks as
// during a conversion, and a stop leaves the set byte for byte as it was, whether it comes
// while the changes are converted or while the set is streamed.
TEST_F(MainWindowModelTest, UpdateShowsItsProgressAndStopsWhenTheWindowCloses) {
  const std::string supply = GrownSupply(dir_, 3000);
  const std::string changes = (dir_ / "changes.gml").string();
  fs::copy_file(fs::path(QUARVEL_FIXTURES) / "update" / "sample-changes.gml", changes);
  auto merging = Open();
  merging->SetFileList({supply});
  view_.SetText("EditOutputDirectory", output_);
  view_["CheckBoxMerge"].checked = true;
  view_.answerMergeName = [] { return std::optional<std::string>("set"); };
  merging->BitBtnConvertClick();
  ASSERT_TRUE(fs::exists(dir_ / "out" / "set_tl.mid"));
  const std::map<std::string, std::string> held = FolderContents(dir_ / "out");

  const std::string streaming = "Updating the layer set set";
  struct Case {
    std::string phase;  // how LabelTranslating begins when the window is closed
    bool close;
  };
  for (const Case& c :
       {Case{"Translating  ", true}, Case{streaming, true}, Case{streaming, false}}) {
    SCOPED_TRACE(c.phase + (c.close ? ", closed" : ""));
    FakeMainWindow view;
    MainWindowModel model(view, SettingsFile((dir_ / "update.ini").string()), "", [this] {
      now_ += std::chrono::milliseconds(41);
      return std::chrono::steady_clock::time_point() + now_;
    });
    model.Timer1Timer();
    view.answerYes = true;
    std::vector<int> bar;  // its positions while the set is streamed
    view.onEvents = [&] {
      if (!view.Shown("ProgressBarConvert")) return;
      if (view.Text("LabelTranslating") == streaming) bar.push_back(view.progressValue);
      if (c.close && view.questions.empty() && view.Text("LabelTranslating").starts_with(c.phase) &&
          (c.phase != streaming || bar.size() >= 3)) {
        EXPECT_FALSE(model.FormCloseQuery());
      }
    };
    model.SetFileList({changes});
    view.SetText("EditOutputDirectory", output_);
    view.chosenLayerFile = (dir_ / "out" / "set_ta.mif").string();
    model.BitBtnUpdateClick();

    EXPECT_EQ(view.closeRequests, c.close ? 1 : 0);
    if (c.close) {
      EXPECT_EQ(view.questions, std::vector<std::string>{
                                    "A conversion is in progress. Stop it and close QUARVEL?"});
      EXPECT_TRUE(view.boxes.empty());  // no failure box for a stop the user asked for
      // Compared whole, not printed: the set is large.
      EXPECT_TRUE(FolderContents(dir_ / "out") == held);
      EXPECT_TRUE(model.FormCloseQuery());
      continue;
    }
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
    EXPECT_GE(std::set<int>(bar.begin(), bar.end()).size(), 5U);
    EXPECT_EQ(view.progressMaximum, 1000);
    ASSERT_EQ(view.boxes.size(), 1U);
    EXPECT_TRUE(view.boxes.back().text.ends_with("Layer set set updated"));
    EXPECT_TRUE(FolderContents(dir_ / "out") != held);
  }
}

// A merge into a name the output folder already holds asks first, No the default; the name is
// the set's whatever its letter case, as on Windows.
TEST_F(MainWindowModelTest, MergeAsksBeforeReplacingASet) {
  const std::string supply = (dir_ / "supply.gml").string();
  fs::copy_file(fs::path(QUARVEL_FIXTURES) / ".." / ".." / "examples" / "topography-sample.gml",
                supply);
  auto model = Open();
  view_["CheckBoxMerge"].checked = true;
  std::string name = "set";
  view_.answerMergeName = [&] { return std::optional<std::string>(name); };
  Convert(*model, false);
  ASSERT_TRUE(fs::exists(dir_ / "out" / "set_ta.mid"));
  EXPECT_TRUE(view_.questions.empty());
  model->BitBtnNewFileClick();
  const std::string areasBefore = ReadAll(dir_ / "out" / "set_ta.mid");

  view_.answerYes = false;
  for (const std::string& typed : {std::string("set"), std::string("SET")}) {
    name = typed;
    view_.questions.clear();
    view_.shownStates.clear();
    view_.statusTexts.clear();
    model->SetFileList({supply});
    model->BitBtnConvertClick();
    EXPECT_EQ(view_.questions,
              std::vector<std::string>{"The layer set " + typed + " already exists in " + output_ +
                                       ". Replace it?"});
    EXPECT_TRUE(view_.shownStates.empty());  // nothing started
    EXPECT_TRUE(view_.statusTexts.empty());  // not even the survey
    EXPECT_TRUE(view_.Shown("LabelSelect"));
    EXPECT_TRUE(view_.Shown("BitBtnConvert"));
    EXPECT_EQ(ReadAll(dir_ / "out" / "set_ta.mid"), areasBefore);
    EXPECT_FALSE(fs::exists(dir_ / "out" / "SET_ta.mid"));
  }

  view_.answerYes = true;
  name = "set";
  view_.questions.clear();
  model->BitBtnConvertClick();
  EXPECT_EQ(view_.questions.size(), 1U);
  EXPECT_EQ(view_.Text("LabelTranslationComplete"), "Files closed - translation complete");
  EXPECT_NE(ReadAll(dir_ / "out" / "set_ta.mid"), areasBefore);

  // Without an output folder the set goes to the first file's, and is looked for there.
  model->BitBtnNewFileClick();
  view_.questions.clear();
  fs::copy_file(dir_ / "out" / "set_ta.mif", dir_ / "Set_TA.MIF");
  model->SetFileList({supply});
  view_.SetText("EditOutputDirectory", "");
  view_.answerYes = false;
  model->BitBtnConvertClick();
  EXPECT_EQ(view_.questions, std::vector<std::string>{"The layer set set already exists in " +
                                                      dir_.string() + ". Replace it?"});
  EXPECT_FALSE(fs::exists(dir_ / "set_ta.mid"));
}

TEST_F(MainWindowModelTest, HelpAboutAndTheFileDialog) {
  auto model = Open();
  model->BitBtnHelpClick();  // no help page yet
  EXPECT_EQ(view_.boxes,
            (std::vector<Box>{{BoxKind::Error, "The help file " + (dir_ / "help.html").string() +
                                                   " was not found."}}));
  EXPECT_EQ(view_.helpOpened, "");
  std::ofstream(dir_ / "help.html") << "<html></html>";
  model->BitBtnHelpClick();
  EXPECT_EQ(view_.helpOpened, (dir_ / "help.html").string());

  model->BitBtnAboutClick();
  EXPECT_EQ(view_.aboutShown, 1);

  // Chosen files replace the list, sorted; a cancelled dialog leaves it.
  view_.chosenFiles = std::vector<std::string>{"/d/b.gml", "/d/A.gml"};
  model->BitBtnSelectFilesClick();
  EXPECT_EQ(view_.items, (std::vector<std::string>{"/d/A.gml", "/d/b.gml"}));
  view_.chosenFiles = std::nullopt;
  model->BitBtnSelectFilesClick();
  EXPECT_EQ(view_.items.size(), 2U);
}

// A drop adds to the list: a folder stands for the delivery files directly in it, a path
// already listed is not listed twice, and the list stays sorted.
TEST_F(MainWindowModelTest, DroppedFilesAndFoldersJoinTheList) {
  auto model = Open();
  const fs::path chunks = dir_ / "chunks";
  fs::create_directories(chunks / "inner");
  for (const char* name : {"2.gz", "1.GML", "notes.txt", "inner/3.gml"}) {
    std::ofstream(chunks / name) << "x";
  }
  const std::string listed = (dir_ / "b.gml").string();
  model->SetFileList({listed});

  model->FilesDropped({chunks.string(), (dir_ / "A.gml").string()});
  const std::vector<std::string> joined = {(dir_ / "A.gml").string(), listed,
                                           (chunks / "1.GML").string(), (chunks / "2.gz").string()};
  EXPECT_EQ(view_.items, joined);
  // What is listed already brings nothing new.
  model->FilesDropped({listed, chunks.string()});
  EXPECT_EQ(view_.items, joined);
  EXPECT_TRUE(view_.boxes.empty());
}

TEST_F(MainWindowModelTest, DroppedFolderWithoutDeliveryFilesIsAnError) {
  auto model = Open();
  const fs::path empty = dir_ / "empty";
  fs::create_directories(empty);
  std::ofstream(empty / "readme.txt") << "x";
  model->SetFileList({input_});

  // Nothing of the drop is listed, not even its good file.
  model->FilesDropped({(dir_ / "a.gml").string(), empty.string()});
  EXPECT_EQ(view_.boxes, (std::vector<Box>{{BoxKind::Error, "The folder " + empty.string() +
                                                                " holds no .gz, .gml or .xml "
                                                                "file."}}));
  EXPECT_EQ(view_.items, std::vector<std::string>{input_});
}

TEST_F(MainWindowModelTest, DropsAreRefusedDuringARunAndWhileTheListIsHidden) {
  auto model = Open();
  const std::string other = (dir_ / "other.gml").string();
  bool triedDuringRun = false;
  view_.onEvents = [&] {
    if (triedDuringRun || !model->Running()) return;
    triedDuringRun = true;
    // Were the list shown, the run alone refuses.
    view_["GroupBoxOpenFile"].visible = true;
    EXPECT_FALSE(model->AcceptsDrops());
    model->FilesDropped({other});
    EXPECT_EQ(view_.items, std::vector<std::string>{input_});
    view_["GroupBoxOpenFile"].visible = false;
  };
  Convert(*model, false);
  ASSERT_TRUE(triedDuringRun);
  view_.onEvents = nullptr;

  // Done: the list is hidden until New File.
  ASSERT_FALSE(view_.Shown("GroupBoxOpenFile"));
  EXPECT_FALSE(model->AcceptsDrops());
  model->FilesDropped({other});
  EXPECT_EQ(view_.items, std::vector<std::string>{input_});
  model->BitBtnNewFileClick();
  EXPECT_TRUE(model->AcceptsDrops());
  model->FilesDropped({other});
  EXPECT_EQ(view_.items, std::vector<std::string>{other});
}

TEST(PercentText, LinesOrBytes) {
  struct Case {
    std::int64_t line, lines;
    double fraction;
    char point;
    const char* text;
  };
  for (const Case& c : {Case{1, 8, 0.125, '.', "12.5 %"}, Case{8, 8, 1.0, '.', "100.0 %"},
                        Case{5000, 0, 0.425, '.', "42.5 %"}, Case{1, 3, 0.0, ',', "33,3 %"}}) {
    EXPECT_EQ(PercentText(c.line, c.lines, c.fraction, c.point), c.text);
  }
}

TEST(LocateHelpFile, BesideTheProgramElseWithTheDocumentation) {
  const fs::path root = fs::temp_directory_path() / "quarvel_help_place";
  fs::remove_all(root);
  fs::create_directories(root / "bin");
  fs::create_directories(root / "share/doc/quarvel");
  EXPECT_EQ(LocateHelpFile((root / "bin").string()), (root / "bin/quarvel.html").string());
  std::ofstream(root / "share/doc/quarvel/quarvel.html") << "x";
  EXPECT_EQ(LocateHelpFile((root / "bin").string()),
            (root / "share/doc/quarvel/quarvel.html").string());
  std::ofstream(root / "bin/quarvel.html") << "x";
  EXPECT_EQ(LocateHelpFile((root / "bin").string()), (root / "bin/quarvel.html").string());
  fs::remove_all(root);
}

}  // namespace
}  // namespace quarvel::shell::test
