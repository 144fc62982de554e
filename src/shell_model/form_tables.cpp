/*
 * Holds the controls of the five forms as constant arrays and hands them out through one function
 * per form. Each function returns a reference to a constant FormTable whose span views its array,
 * so nothing is copied, and the tables and the pointers that Find gives into them stay valid for
 * the whole program. The order of entries counts: an owner must stand before the controls that
 * name it, and what has to lie on top comes last. Names are the keys by which the models reach
 * controls, so a renamed entry needs the same change in the strings passed to FormView.
 */
#include "shell_model/form_tables.h"

#include <array>

namespace quarvel::shell {

namespace {

using K = ControlKind;
using P = ButtonPicture;

// One constant keeps the labels for selecting, loading and translating alike. The flags are single
// bits, here 2 | 1 = 3, and Has tests each by itself. LabelTranslationComplete takes kLargeFont
// with kHidden instead, as that font is already bold.
constexpr std::uint32_t kStateLine = kBold | kHidden;
// Four labels of Panel1 share this place, so one must be hidden before another is shown, or their
// texts overlap. All four start hidden, which leaves the first choice to the window's code. The
// line keeps 10 pixels free at either side of the panel (10 + 520 = 530 of 540) and ends at 33 of
// its 45 pixels of height.
constexpr Rect kStateLinePlace{10, 15, 520, 18};

// ControlEntry is spelt out for each element because std::array deduces its type and length from
// them; a new entry needs no count changed. Two layouts share the middle of the form:
// GroupBoxOpenFile spans 52 to 252 downwards and GroupBoxStats 140 to 246, so the progress and
// statistics controls start hidden and should not show together with the file controls. The
// statistics labels are hidden one by one too, so showing their group alone gives an empty box.
// LabelNewFilename is a hidden store whose first text must stay equal to kNoChange.
constexpr std::array kMainControls = {
    ControlEntry{"Panel1", K::Panel, "", "", "", {0, 0, 540, 45}, kSunken | kWhite},
    ControlEntry{"LabelSelect", K::Label, "Panel1",
                 "Select a MasterMap file, then click Convert...", "", kStateLinePlace, kStateLine},
    ControlEntry{"LabelLoading", K::Label, "Panel1", "Loading file - please wait...", "",
                 kStateLinePlace, kStateLine},
    ControlEntry{"LabelTranslating", K::Label, "Panel1", "Translating file... ", "",
                 kStateLinePlace, kStateLine},
    ControlEntry{"LabelTranslationComplete", K::Label, "Panel1", "Translation complete!", "",
                 kStateLinePlace, kLargeFont | kHidden},
    ControlEntry{
        "LabelNewFilename", K::Label, "Panel1", "NoChange", "", {400, 2, 100, 12}, kHidden},

    ControlEntry{
        "GroupBoxOpenFile", K::GroupBox, "", " OS Mastermap File(s): ", "", {8, 52, 372, 200}},
    ControlEntry{"ListBoxGMLFiles", K::ListBox, "GroupBoxOpenFile", "", "", {10, 20, 352, 70}},
    ControlEntry{"BitBtnSelectFiles",
                 K::Button,
                 "GroupBoxOpenFile",
                 "&Select File(s)...",
                 "Select a MasterMap file",
                 {10, 96, 120, 25},
                 0,
                 P::Open},
    ControlEntry{
        "Label1", K::Label, "GroupBoxOpenFile", "Output Directory:  ", "", {10, 128, 200, 16}},
    ControlEntry{"EditOutputDirectory",
                 K::Edit,
                 "GroupBoxOpenFile",
                 "",
                 "Click the \"Change\" button to select a new directory",
                 {10, 144, 262, 22},
                 kReadOnly | kButtonFace},
    ControlEntry{"BitBtnDirectory",
                 K::Button,
                 "GroupBoxOpenFile",
                 "&Change...",
                 "Change the output directory",
                 {278, 142, 84, 25},
                 0,
                 P::Folder},
    ControlEntry{"CheckBoxDepartedMembers",
                 K::CheckBox,
                 "GroupBoxOpenFile",
                 "Create &Departed Members File",
                 "Create a list of departed members",
                 {10, 174, 250, 20}},
    // Beside Select File(s): the one free place in the group, and the choice is about the files.
    ControlEntry{"CheckBoxMerge",
                 K::CheckBox,
                 "GroupBoxOpenFile",
                 "&Merge into one layer set",
                 "Convert all the files into one layer set (NAME_ta.mif and so on) with each "
                 "feature once: its highest version, or the first in file order when versions "
                 "are equal",
                 {140, 98, 222, 20}},

    ControlEntry{"RadioGroupType", K::GroupBox, "", " Type: ", "", {388, 52, 144, 100}},
    // Below the type: free while the files are chosen, and hidden with them during a run.
    ControlEntry{"BitBtnUpdate",
                 K::Button,
                 "",
                 "&Update layer set...",
                 "Apply the listed change-only files to a layer set made with Merge: pick one "
                 "of its .mif files",
                 {388, 160, 144, 25}},
    ControlEntry{"RadioButtonTopo",
                 K::RadioButton,
                 "RadioGroupType",
                 "Topo",
                 "",
                 {14, 22, 120, 20},
                 kChecked},
    ControlEntry{
        "RadioButtonAddress", K::RadioButton, "RadioGroupType", "Address", "", {14, 46, 120, 20}},
    ControlEntry{"RadioButtonITN", K::RadioButton, "RadioGroupType", "ITN", "", {14, 70, 120, 20}},

    ControlEntry{"LabelProgress",
                 K::Label,
                 "",
                 "Translation progress:",
                 "",
                 {16, 68, 300, 16},
                 kBold | kHidden},
    ControlEntry{"ProgressBarConvert", K::ProgressBar, "", "", "", {16, 88, 440, 18}, kHidden},
    ControlEntry{
        "LabelProgresspercent", K::Label, "", "0%", "", {460, 88, 64, 18}, kAlignRight | kHidden},
    ControlEntry{
        "LabelCoordsRead", K::Label, "", "Coordinates read:", "", {16, 114, 150, 16}, kHidden},
    ControlEntry{
        "LabelCoordPairs", K::Label, "", "0", "", {300, 114, 156, 16}, kAlignRight | kHidden},

    ControlEntry{"GroupBoxStats",
                 K::GroupBox,
                 "",
                 " MasterMap File Statistics: ",
                 "",
                 {8, 140, 524, 106},
                 kHidden},
    ControlEntry{"LabelNumOfLinesRead",
                 K::Label,
                 "GroupBoxStats",
                 "Number of lines read: ",
                 "",
                 {12, 22, 240, 16},
                 kHidden},
    ControlEntry{"LabelPolys",
                 K::Label,
                 "GroupBoxStats",
                 "Polygon objects created:  ",
                 "",
                 {12, 42, 240, 16},
                 kHidden},
    ControlEntry{"LabelLines",
                 K::Label,
                 "GroupBoxStats",
                 "Line objects created: ",
                 "",
                 {12, 62, 240, 16},
                 kHidden},
    ControlEntry{"LabelPoints",
                 K::Label,
                 "GroupBoxStats",
                 "Point objects created: ",
                 "",
                 {12, 82, 240, 16},
                 kHidden},
    ControlEntry{"LabelText",
                 K::Label,
                 "GroupBoxStats",
                 "Text objects created: ",
                 "",
                 {270, 22, 240, 16},
                 kHidden},
    ControlEntry{"LabelCartoSymbols",
                 K::Label,
                 "GroupBoxStats",
                 "Cartographic symbols created:  ",
                 "",
                 {270, 42, 240, 16},
                 kHidden},
    ControlEntry{"LabelTotalDMs",
                 K::Label,
                 "GroupBoxStats",
                 "Departed members listed:  ",
                 "",
                 {270, 62, 240, 16},
                 kHidden},
    ControlEntry{"LabelHiddenText", K::Label, "", "", "", {0, 0, 0, 0}, kHidden},

    ControlEntry{"StatusBar1", K::StatusBar, "", "", "", {0, 303, 540, 19}},
    ControlEntry{
        "LabelTitle", K::Label, "", "OS MasterMap to MIF/MID Translator", "", {10, 258, 300, 16}},
    ControlEntry{
        "LabelVersion", K::Label, "", QUARVEL_VERSION, "", {470, 258, 60, 16}, kAlignRight},
    ControlEntry{
        "BitBtnHelp", K::Button, "", "&Help", "How to use QUARVEL", {8, 280, 75, 25}, 0, P::Help},
    ControlEntry{
        "BitBtnAbout", K::Button, "", "&About QUARVEL", "About this program", {90, 280, 110, 25}},
    ControlEntry{"BitBtnConvert", K::Button, "", "&Convert", "Convert the file", kConvertPlace, 0,
                 P::Apply},
    ControlEntry{"BitBtnNewFile", K::Button, "", "New File", "Select a new file", kNewFilePlace,
                 kHidden},
    ControlEntry{"BitBtnClose",
                 K::Button,
                 "",
                 "&Close",
                 "Close the prgram",
                 {452, 280, 80, 25},
                 0,
                 P::Close},
    // Last, so that it lies over everything while it shows.
    ControlEntry{"PanelSplash", K::Panel, "", "", "", kSplashPlace, kRaised | kGrey | kHidden},
    ControlEntry{"ImageSplash", K::Picture, "PanelSplash", "", "", {3, 3, 300, 200}},
};

// Wide enough for the description in bold at any DPI; one version, the program's, twice:
// the release and the file version.
constexpr std::array kAboutControls = {
    ControlEntry{"ProgramIcon", K::Picture, "", "", "", {16, 16, 32, 32}},
    ControlEntry{"ProductName", K::Label, "", "QUARVEL", "", {64, 16, 340, 22}, kTitleFont},
    ControlEntry{"Comments",
                 K::Label,
                 "",
                 "OS MasterMap to MapInfo MIF/MID translator",
                 "",
                 {64, 44, 340, 18},
                 kBold},
    ControlEntry{"Version", K::Label, "", "Version " QUARVEL_VERSION, "", {64, 66, 340, 18}, kBold},
    ControlEntry{"BuildNumber", K::Label, "", QUARVEL_VERSION, "", {64, 86, 340, 18}},
    ControlEntry{"ButtonOK", K::Button, "", "&OK", "", {172, 130, 75, 25}, kDefaultButton},
};

// The folder tree and the drive list are not read by name in OutputDirModel: the buttons' handlers
// pass it the highlighted folder. There is no Cancel button; the model changes the main window's
// folder only in OkClick and DefaultClick, so closing the dialog by its close box keeps the old
// one. The places form two columns, 8 to 188 and 200 to 299, and Label3 ends level with the tree
// (96 + 110 = 26 + 180 = 206).
constexpr std::array kOutputDirControls = {
    ControlEntry{"Label1", K::Label, "", "Output directory:", "", {8, 8, 180, 16}},
    ControlEntry{
        "DirectoryListBox1", K::FolderTree, "", "", "Select output directory", {8, 26, 180, 180}},
    ControlEntry{"Label2", K::Label, "", "Drive:", "", {8, 212, 180, 16}},
    ControlEntry{"DriveComboBox1", K::DriveList, "", "", "Select output drive", {8, 230, 180, 22}},
    ControlEntry{"BitBtnOK",
                 K::Button,
                 "",
                 "&OK",
                 "Select this output directory",
                 {200, 26, 99, 25},
                 kDefaultButton,
                 P::Ok},
    ControlEntry{"BitBtnDefault",
                 K::Button,
                 "",
                 "Set as &Default",
                 "Select this directory and set as default",
                 {200, 58, 99, 25}},
    ControlEntry{"Label3",
                 K::Label,
                 "",
                 "Select a drive and folder for output files. Filenames will be created "
                 "automatically.",
                 "",
                 {200, 96, 99, 110},
                 kWordWrap},
};

// The 25 character limit rests on the edit box's maxLength, since ShortNameRefusal has no message
// for a long name. The caption of Label4 states the number as plain text, so a change of
// kMaxNameLength must be made there too. Fields are filled by position, which is why
// EditNewFileName writes out 0 and P::None to get as far as maxLength. The buttons belong to
// Panel1 and are placed from its corner: top 14 in a panel at 224 is 238 on the form.
constexpr std::array kFixFilenameControls = {
    ControlEntry{"Label1",
                 K::Label,
                 "",
                 "Excessively long MIF and MID filenames will cause problems when importing the "
                 "files into MapInfo, as the filename will be truncated. This will result in the "
                 "MasterMap layer type extensions ( _ta etc ) being removed.",
                 "",
                 {12, 10, 382, 56},
                 kWordWrap},
    ControlEntry{"Label2",
                 K::Label,
                 "",
                 "The resulting files wiill then all have the same filename and will have to be "
                 "renamed individually when importing and the Joinwell import tool cannot be "
                 "used.",
                 "",
                 {12, 70, 382, 42},
                 kWordWrap},
    ControlEntry{"Label4",
                 K::Label,
                 "",
                 "New filename (max. 25 characters). The layer type will be added automatically:",
                 "",
                 {12, 118, 382, 30},
                 kWordWrap},
    ControlEntry{
        "EditNewFileName", K::Edit, "", "", "", {12, 150, 200, 22}, 0, P::None, kMaxNameLength},
    ControlEntry{"Label3",
                 K::Label,
                 "",
                 "To retain the existing filenames, click Don't Change.",
                 "",
                 {12, 186, 382, 18}},
    ControlEntry{"Panel1", K::Panel, "", "", "", {0, 224, 406, 53}, kSunken},
    ControlEntry{"ButtonUseNewFilename",
                 K::Button,
                 "Panel1",
                 "Use &New Filename",
                 "",
                 {80, 14, 120, 25},
                 kDefaultButton},
    ControlEntry{"ButtonDontChange", K::Button, "Panel1", "&Don't Change", "", {210, 14, 120, 25}},
};

// MergeNameModel reads EditSetName and gives it the focus again after a refusal. As in the
// filename dialog, the caption repeats the limit as text and must follow kMaxNameLength. The label
// and the Cancel button both end at 318 (12 + 306 and 238 + 80), 12 pixels from the form's edge.
constexpr std::array kMergeNameControls = {
    ControlEntry{"LabelSetName",
                 K::Label,
                 "",
                 "Name of the layer set (max. 25 characters). The layer type will be added "
                 "automatically:",
                 "",
                 {12, 10, 306, 30},
                 kWordWrap},
    ControlEntry{"EditSetName", K::Edit, "", "", "", {12, 46, 200, 22}, 0, P::None, kMaxNameLength},
    ControlEntry{"ButtonOK", K::Button, "", "OK", "", {148, 84, 80, 25}, kDefaultButton},
    ControlEntry{"ButtonCancel", K::Button, "", "Cancel", "", {238, 84, 80, 25}},
};

}  // namespace

// Compares names exactly, case included, and returns the first match, so a name must be unique
// within its table. Different tables may reuse one: "Label1" stands in three of them, and
// "ButtonOK" in two. An empty name, which as an owner means the form itself, finds nothing here,
// because no entry has an empty name. Callers must allow for nullptr.
const ControlEntry* FormTable::Find(std::string_view wanted) const {
  for (const ControlEntry& control : controls) {
    if (control.name == wanted) return &control;
  }
  return nullptr;
}

// The size is tied to entries of the table: Panel1 and StatusBar1 are 540 wide, and the status bar
// ends at 303 + 19 = 322. A new form size needs those entries changed as well.
const FormTable& MainForm() {
  // A constexpr static is initialised at compile time, so the table can be used even while other
  // static objects are being set up.
  static constexpr FormTable kForm{"TFormMain",       "QUARVEL", 540,          322,
                                   FormBorder::Fixed, 0,         kMainControls};
  return kForm;
}

// The bare border has no close button, which makes ButtonOK the form's one button. Here kWhite
// colours the form itself, not a control.
const FormTable& AboutForm() {
  static constexpr FormTable kForm{"TFormAbout",     "About QUARVEL", 420,           170,
                                   FormBorder::Bare, kWhite,          kAboutControls};
  return kForm;
}

const FormTable& OutputDirForm() {
  static constexpr FormTable kForm{
      "TFormOutputDir",  "Select Output Directory", 307, 262, FormBorder::Dialog, 0,
      kOutputDirControls};
  return kForm;
}

// The height is where Panel1 ends, 224 + 53 = 277, and the width is the panel's 406, so the button
// strip fills the bottom edge.
const FormTable& FixFilenameForm() {
  static constexpr FormTable kForm{
      "TFormFixFilename",  "Modify filenames", 406, 277, FormBorder::Dialog, 0,
      kFixFilenameControls};
  return kForm;
}

const FormTable& MergeNameForm() {
  static constexpr FormTable kForm{
      "TFormMergeName",  "Merge into one layer set", 330, 120, FormBorder::Dialog, 0,
      kMergeNameControls};
  return kForm;
}

}  // namespace quarvel::shell
