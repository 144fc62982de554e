// The window's forms as data: every control with its kind, owner, caption, hint and place at
// 96 DPI. Each toolkit builds its widgets from these tables, so the Qt and Windows windows
// cannot drift apart in names, texts or geometry.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quarvel::shell {

enum class ControlKind {
  Panel,
  Label,
  GroupBox,
  ListBox,
  Button,
  Edit,
  CheckBox,
  RadioButton,
  ProgressBar,
  StatusBar,
  Picture,
  FolderTree,
  DriveList,
};

// The standard picture a button carries beside its caption.
enum class ButtonPicture { None, Open, Folder, Help, Apply, Close, Ok };

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// What a control looks like and how it starts, beyond its kind.
enum ControlStyle : std::uint32_t {
  kHidden = 1U << 0,
  kBold = 1U << 1,
  kLargeFont = 1U << 2,  // bold, 13 pixels
  kTitleFont = 1U << 3,  // Arial, bold, 16 pixels
  kAlignRight = 1U << 4,
  kWordWrap = 1U << 5,
  kReadOnly = 1U << 6,
  kChecked = 1U << 7,
  kDefaultButton = 1U << 8,
  kSunken = 1U << 9,
  kRaised = 1U << 10,
  kWhite = 1U << 11,
  kGrey = 1U << 12,
  kButtonFace = 1U << 13,  // a read-only box in the colour of a button
};

struct ControlEntry {
  std::string_view name;
  ControlKind kind;
  std::string_view owner;  // empty: the form itself
  std::string_view caption;
  std::string_view hint;
  Rect rect;  // in the owner's client area, at 96 DPI
  std::uint32_t style = 0;
  ButtonPicture picture = ButtonPicture::None;
  int maxLength = 0;  // edit boxes; 0 for no limit

  bool Has(ControlStyle flag) const { return (style & flag) != 0; }
};

enum class FormBorder {
  Fixed,   // fixed size with system menu and minimise box: the main window
  Dialog,  // fixed dialog with a close box
  Bare,    // fixed single border without caption buttons
};

struct FormTable {
  std::string_view name;
  std::string_view caption;
  int width;  // client area at 96 DPI
  int height;
  FormBorder border;
  std::uint32_t style;  // kWhite for a white form
  // Owners come before the controls they hold.
  std::span<const ControlEntry> controls;

  // The control named name; nullptr when the form has none of that name.
  const ControlEntry* Find(std::string_view name) const;
};

const FormTable& MainForm();
const FormTable& AboutForm();
const FormTable& OutputDirForm();
const FormTable& FixFilenameForm();
const FormTable& MergeNameForm();

// The main window's font: MS Sans Serif, 11 pixels high.
inline constexpr std::string_view kWindowFontFamily = "MS Sans Serif";
inline constexpr int kWindowFontPixels = 11;

inline constexpr int kSplashMilliseconds = 3000;
inline constexpr Rect kSplashPlace{95, 60, 306, 206};
// Where New File stands once a run is done: Convert's place.
inline constexpr Rect kConvertPlace{292, 280, 75, 25};
// Its own place, between Convert and Close: after a failed run both are offered, Convert for
// the list put right and New File for a new one.
inline constexpr Rect kNewFilePlace{372, 280, 75, 25};
// The longest name typed for a short name or a merged set: MapInfo cuts longer ones.
inline constexpr int kMaxNameLength = 25;

}  // namespace quarvel::shell
