#include "shell_model/form_tables.h"

#include <array>

namespace quarvel::shell {

namespace {

using K = ControlKind;
using P = ButtonPicture;

constexpr std::uint32_t kStateLine = kBold | kHidden;
constexpr Rect kStateLinePlace{10, 15, 520, 18};

constexpr std::array kMainControls = {
    ControlSpec{"Panel1", K::Panel, "", "", "", {0, 0, 540, 45}, kSunken | kWhite},
    ControlSpec{"LabelSelect", K::Label, "Panel1", "Select a MasterMap file, then click Convert...",
                "", kStateLinePlace, kStateLine},
    ControlSpec{"LabelLoading", K::Label, "Panel1", "Loading file - please wait...", "",
                kStateLinePlace, kStateLine},
    ControlSpec{"LabelTranslating", K::Label, "Panel1", "Translating file... ", "", kStateLinePlace,
                kStateLine},
    ControlSpec{"LabelTranslationComplete", K::Label, "Panel1", "Translation complete!", "",
                kStateLinePlace, kLargeFont | kHidden},
    ControlSpec{"LabelNewFilename", K::Label, "Panel1", "NoChange", "", {400, 2, 100, 12}, kHidden},

    ControlSpec{
        "GroupBoxOpenFile", K::GroupBox, "", " OS Mastermap File(s): ", "", {8, 52, 372, 200}},
    ControlSpec{"ListBoxGMLFiles", K::ListBox, "GroupBoxOpenFile", "", "", {10, 20, 352, 70}},
    ControlSpec{"BitBtnSelectFiles",
                K::Button,
                "GroupBoxOpenFile",
                "&Select File(s)...",
                "Select a MasterMap file",
                {10, 96, 120, 25},
                0,
                P::Open},
    ControlSpec{
        "Label1", K::Label, "GroupBoxOpenFile", "Output Directory:  ", "", {10, 128, 200, 16}},
    ControlSpec{"EditOutputDirectory",
                K::Edit,
                "GroupBoxOpenFile",
                "",
                "Click the \"Change\" button to select a new directory",
                {10, 144, 262, 22},
                kReadOnly | kButtonFace},
    ControlSpec{"BitBtnDirectory",
                K::Button,
                "GroupBoxOpenFile",
                "&Change...",
                "Change the output directory",
                {278, 142, 84, 25},
                0,
                P::Folder},
    ControlSpec{"CheckBoxDepartedMembers",
                K::CheckBox,
                "GroupBoxOpenFile",
                "Create &Departed Members File",
                "Create a list of departed members",
                {10, 174, 250, 20}},
    // Beside Select File(s): the one free place in the group, and the choice is about the files.
    ControlSpec{"CheckBoxMerge",
                K::CheckBox,
                "GroupBoxOpenFile",
                "&Merge into one layer set",
                "Convert all the files into one layer set (NAME_ta.mif and so on) with each "
                "feature once: its highest version, or the first in file order when versions "
                "are equal",
                {140, 98, 222, 20}},

    ControlSpec{"RadioGroupType", K::GroupBox, "", " Type: ", "", {388, 52, 144, 100}},
    ControlSpec{"RadioButtonTopo",
                K::RadioButton,
                "RadioGroupType",
                "Topo",
                "",
                {14, 22, 120, 20},
                kChecked},
    ControlSpec{
        "RadioButtonAddress", K::RadioButton, "RadioGroupType", "Address", "", {14, 46, 120, 20}},
    ControlSpec{"RadioButtonITN", K::RadioButton, "RadioGroupType", "ITN", "", {14, 70, 120, 20}},

    ControlSpec{"LabelProgress",
                K::Label,
                "",
                "Translation progress:",
                "",
                {16, 68, 300, 16},
                kBold | kHidden},
    ControlSpec{"ProgressBarConvert", K::ProgressBar, "", "", "", {16, 88, 440, 18}, kHidden},
    ControlSpec{
        "LabelProgresspercent", K::Label, "", "0%", "", {460, 88, 64, 18}, kAlignRight | kHidden},
    ControlSpec{
        "LabelCoordsRead", K::Label, "", "Coordinates read:", "", {16, 114, 150, 16}, kHidden},
    ControlSpec{
        "LabelCoordPairs", K::Label, "", "0", "", {300, 114, 156, 16}, kAlignRight | kHidden},

    ControlSpec{"GroupBoxStats",
                K::GroupBox,
                "",
                " MasterMap File Statistics: ",
                "",
                {8, 140, 524, 106},
                kHidden},
    ControlSpec{"LabelNumOfLinesRead",
                K::Label,
                "GroupBoxStats",
                "Number of lines read: ",
                "",
                {12, 22, 240, 16},
                kHidden},
    ControlSpec{"LabelPolys",
                K::Label,
                "GroupBoxStats",
                "Polygon objects created:  ",
                "",
                {12, 42, 240, 16},
                kHidden},
    ControlSpec{"LabelLines",
                K::Label,
                "GroupBoxStats",
                "Line objects created: ",
                "",
                {12, 62, 240, 16},
                kHidden},
    ControlSpec{"LabelPoints",
                K::Label,
                "GroupBoxStats",
                "Point objects created: ",
                "",
                {12, 82, 240, 16},
                kHidden},
    ControlSpec{"LabelText",
                K::Label,
                "GroupBoxStats",
                "Text objects created: ",
                "",
                {270, 22, 240, 16},
                kHidden},
    ControlSpec{"LabelCartoSymbols",
                K::Label,
                "GroupBoxStats",
                "Cartographic symbols created:  ",
                "",
                {270, 42, 240, 16},
                kHidden},
    ControlSpec{"LabelTotalDMs",
                K::Label,
                "GroupBoxStats",
                "Departed members listed:  ",
                "",
                {270, 62, 240, 16},
                kHidden},
    ControlSpec{"LabelHiddenText", K::Label, "", "", "", {0, 0, 0, 0}, kHidden},

    ControlSpec{"StatusBar1", K::StatusBar, "", "", "", {0, 303, 540, 19}},
    ControlSpec{
        "LabelTitle", K::Label, "", "OS MasterMap to MIF/MID Translator", "", {10, 258, 300, 16}},
    ControlSpec{"LabelVersion", K::Label, "", "2.0", "", {470, 258, 60, 16}, kAlignRight},
    ControlSpec{
        "BitBtnHelp", K::Button, "", "&Help", "How to use QUARVEL", {8, 280, 75, 25}, 0, P::Help},
    ControlSpec{
        "BitBtnAbout", K::Button, "", "&About QUARVEL", "About this program", {90, 280, 110, 25}},
    ControlSpec{"BitBtnConvert", K::Button, "", "&Convert", "Convert the file", kConvertPlace, 0,
                P::Apply},
    ControlSpec{"BitBtnNewFile",
                K::Button,
                "",
                "New File",
                "Select a new file",
                {372, 280, 75, 25},
                kHidden},
    ControlSpec{"BitBtnClose",
                K::Button,
                "",
                "&Close",
                "Close the prgram",
                {452, 280, 80, 25},
                0,
                P::Close},
    // Last, so that it lies over everything while it shows.
    ControlSpec{"PanelSplash", K::Panel, "", "", "", kSplashPlace, kRaised | kGrey | kHidden},
    ControlSpec{"ImageSplash", K::Picture, "PanelSplash", "", "", {3, 3, 300, 200}},
};

constexpr std::array kAboutControls = {
    ControlSpec{"ProgramIcon", K::Picture, "", "", "", {16, 16, 32, 32}},
    ControlSpec{"ProductName", K::Label, "", "QUARVEL", "", {64, 16, 220, 22}, kTitleFont},
    ControlSpec{"Comments",
                K::Label,
                "",
                "OS MasterMap to MapInfo MIF/MID translator",
                "",
                {64, 44, 230, 18},
                kBold},
    ControlSpec{"Version", K::Label, "", "Version 2.0", "", {64, 66, 220, 18}, kBold},
    ControlSpec{"BuildNumber", K::Label, "", "2.0.1.8", "", {64, 86, 220, 18}},
    ControlSpec{"ButtonOK", K::Button, "", "&OK", "", {112, 130, 75, 25}, kDefaultButton},
};

constexpr std::array kOutputDirControls = {
    ControlSpec{"Label1", K::Label, "", "Output directory:", "", {8, 8, 180, 16}},
    ControlSpec{
        "DirectoryListBox1", K::FolderTree, "", "", "Select output directory", {8, 26, 180, 180}},
    ControlSpec{"Label2", K::Label, "", "Drive:", "", {8, 212, 180, 16}},
    ControlSpec{"DriveComboBox1", K::DriveList, "", "", "Select output drive", {8, 230, 180, 22}},
    ControlSpec{"BitBtnOK",
                K::Button,
                "",
                "&OK",
                "Select this output directory",
                {200, 26, 99, 25},
                kDefaultButton,
                P::Ok},
    ControlSpec{"BitBtnDefault",
                K::Button,
                "",
                "Set as &Default",
                "Select this directory and set as default",
                {200, 58, 99, 25}},
    ControlSpec{"Label3",
                K::Label,
                "",
                "Select a drive and folder for output files. Filenames will be created "
                "automatically.",
                "",
                {200, 96, 99, 110},
                kWordWrap},
};

constexpr std::array kFixFilenameControls = {
    ControlSpec{"Label1",
                K::Label,
                "",
                "Excessively long MIF and MID filenames will cause problems when importing the "
                "files into MapInfo, as the filename will be truncated. This will result in the "
                "MasterMap layer type extensions ( _ta etc ) being removed.",
                "",
                {12, 10, 382, 56},
                kWordWrap},
    ControlSpec{"Label2",
                K::Label,
                "",
                "The resulting files wiill then all have the same filename and will have to be "
                "renamed individually when importing and the Joinwell import tool cannot be "
                "used.",
                "",
                {12, 70, 382, 42},
                kWordWrap},
    ControlSpec{"Label4",
                K::Label,
                "",
                "New filename (max. 25 characters). The layer type will be added automatically:",
                "",
                {12, 118, 382, 30},
                kWordWrap},
    ControlSpec{
        "EditNewFileName", K::Edit, "", "", "", {12, 150, 200, 22}, 0, P::None, kMaxNameLength},
    ControlSpec{"Label3",
                K::Label,
                "",
                "To retain the existing filenames, click Don't Change.",
                "",
                {12, 186, 382, 18}},
    ControlSpec{"Panel1", K::Panel, "", "", "", {0, 224, 406, 53}, kSunken},
    ControlSpec{"ButtonUseNewFilename",
                K::Button,
                "Panel1",
                "Use &New Filename",
                "",
                {80, 14, 120, 25},
                kDefaultButton},
    ControlSpec{"ButtonDontChange", K::Button, "Panel1", "&Don't Change", "", {210, 14, 120, 25}},
};

constexpr std::array kMergeNameControls = {
    ControlSpec{"LabelSetName",
                K::Label,
                "",
                "Name of the layer set (max. 25 characters). The layer type will be added "
                "automatically:",
                "",
                {12, 10, 306, 30},
                kWordWrap},
    ControlSpec{"EditSetName", K::Edit, "", "", "", {12, 46, 200, 22}, 0, P::None, kMaxNameLength},
    ControlSpec{"ButtonOK", K::Button, "", "OK", "", {148, 84, 80, 25}, kDefaultButton},
    ControlSpec{"ButtonCancel", K::Button, "", "Cancel", "", {238, 84, 80, 25}},
};

}  // namespace

const ControlSpec* FormSpec::Find(std::string_view wanted) const {
  for (const ControlSpec& control : controls) {
    if (control.name == wanted) return &control;
  }
  return nullptr;
}

const FormSpec& MainForm() {
  static constexpr FormSpec kForm{"TFormMain",       "QUARVEL", 540,          322,
                                  FormBorder::Fixed, 0,         kMainControls};
  return kForm;
}

const FormSpec& AboutForm() {
  static constexpr FormSpec kForm{"TFormAbout",     "About QUARVEL", 298,           170,
                                  FormBorder::Bare, kWhite,          kAboutControls};
  return kForm;
}

const FormSpec& OutputDirForm() {
  static constexpr FormSpec kForm{
      "TFormOutputDir",  "Select Output Directory", 307, 262, FormBorder::Dialog, 0,
      kOutputDirControls};
  return kForm;
}

const FormSpec& FixFilenameForm() {
  static constexpr FormSpec kForm{
      "TFormFixFilename",  "Modify filenames", 406, 277, FormBorder::Dialog, 0,
      kFixFilenameControls};
  return kForm;
}

const FormSpec& MergeNameForm() {
  static constexpr FormSpec kForm{
      "TFormMergeName",  "Merge into one layer set", 330, 120, FormBorder::Dialog, 0,
      kMergeNameControls};
  return kForm;
}

}  // namespace quarvel::shell
