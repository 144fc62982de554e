/*
 * Turns a table of control entries into a native window and then reads and changes its controls by
 * name. Create builds the window and its controls in table order and keeps each one, with its
 * handle and unscaled rectangle, in controls_; names, command ids, colours and layout are all
 * looked up there. Messages enter at FormProc, which finds the form object, and go on to Handle,
 * which offers them to OnMessage first and turns commands into OnCommand calls with the control's
 * name. Panels and group boxes pass their children's messages up to the same place.
 * RegisterClasses has to succeed before Create, and Create comes before ShowModal or any call that
 * names a control.
 */
#include "win32/win32_form.h"

// <windows.h> comes before the headers that build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

namespace quarvel::win32 {

namespace {

constexpr wchar_t kFormClass[] = L"QuarvelForm";
constexpr wchar_t kPanelClass[] = L"QuarvelPanel";
// The panel's colour and edge are kept with the window, for painting.
constexpr int kPanelStyleBytes = sizeof(LONG_PTR);

using shell::ControlEntry;
using shell::ControlKind;

// The colours a table may give a panel or a form; without one it is a button's face.
struct Fill {
  shell::ControlStyle flag;
  int stockBrush;
};
// Searched in order, so a style with both flags set is white.
constexpr Fill kFills[] = {{shell::kWhite, WHITE_BRUSH}, {shell::kGrey, LTGRAY_BRUSH}};

// The brushes belong to the system, shared stock or system colour ones, so no caller deletes what
// it gets here.
HBRUSH BrushOf(std::uint32_t style) {
  for (const Fill& fill : kFills) {
    if ((style & fill.flag) != 0) return static_cast<HBRUSH>(GetStockObject(fill.stockBrush));
  }
  return GetSysColorBrush(COLOR_BTNFACE);
}

// Tells a style without a colour from one that has it, which BrushOf cannot: it answers with a
// brush either way.
bool HasOwnFill(std::uint32_t style) {
  for (const Fill& fill : kFills) {
    if ((style & fill.flag) != 0) return true;
  }
  return false;
}

// None of the three borders has a sizing frame, so the user cannot resize a form and Layout runs
// only at creation and on a change of DPI. Bare lacks WS_SYSMENU and therefore has no close box.
// WS_CLIPCHILDREN keeps the form's background fill off its controls.
DWORD FormStyle(shell::FormBorder border) {
  switch (border) {
    case shell::FormBorder::Fixed:
      return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    case shell::FormBorder::Dialog:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    case shell::FormBorder::Bare:
      return WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
  }
  return WS_OVERLAPPEDWINDOW;
}

DWORD FormExStyle(shell::FormBorder border) {
  return border == shell::FormBorder::Fixed ? WS_EX_CONTROLPARENT
                                            : WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
}

// What CreateWindowExW needs for one kind of control. WS_CHILD and WS_VISIBLE are left out, as
// Create adds them for each entry.
struct ControlClass {
  const wchar_t* name;
  DWORD style;
  DWORD exStyle;
};

// Only the form's first radio button gets WS_GROUP and WS_TABSTOP, so those that follow it under
// the same parent form one group, in which checking one clears the others. A second, independent
// set would need a WS_GROUP of its own.
ControlClass ClassOf(const ControlEntry& entry, bool firstRadio) {
  switch (entry.kind) {
    // Panels and group boxes fill their interiors; clipping what they hold keeps one that is
    // repainted alone from filling over it.
    case ControlKind::Panel:
      return {kPanelClass, WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
    case ControlKind::Label: {
      // SS_NOPREFIX shows an ampersand as it is instead of underlining the next letter. Right
      // alignment is tested before wrapping; a label with only kWordWrap keeps plain SS_LEFT,
      // whose value is zero and which wraps.
      DWORD style = SS_NOPREFIX;
      if (entry.Has(shell::kAlignRight)) {
        style |= SS_RIGHT;
      } else if (!entry.Has(shell::kWordWrap)) {
        style |= SS_LEFTNOWORDWRAP;
      }
      return {L"STATIC", style, 0};
    }
    case ControlKind::Picture:
      // The picture starts as an icon control. A form that shows a bitmap in it has to change the
      // type bits to SS_BITMAP before it sets the image.
      return {L"STATIC", SS_ICON | SS_CENTERIMAGE, 0};
    case ControlKind::GroupBox:
      return {L"BUTTON", BS_GROUPBOX | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
    case ControlKind::ListBox:
      // LBS_NOINTEGRALHEIGHT keeps the list at the height the table gives; otherwise Windows would
      // shorten it to a whole number of lines.
      return {L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP,
              WS_EX_CLIENTEDGE};
    case ControlKind::Button:
      return {
          L"BUTTON",
          static_cast<DWORD>((entry.Has(shell::kDefaultButton) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                             WS_TABSTOP),
          0};
    case ControlKind::Edit:
      return {L"EDIT",
              static_cast<DWORD>(ES_AUTOHSCROLL | WS_TABSTOP |
                                 (entry.Has(shell::kReadOnly) ? ES_READONLY : 0)),
              WS_EX_CLIENTEDGE};
    case ControlKind::CheckBox:
      return {L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0};
    case ControlKind::RadioButton:
      return {L"BUTTON",
              static_cast<DWORD>(BS_AUTORADIOBUTTON | (firstRadio ? WS_GROUP | WS_TABSTOP : 0)), 0};
    case ControlKind::ProgressBar:
      return {PROGRESS_CLASSW, PBS_SMOOTH, 0};
    case ControlKind::StatusBar:
      // A status bar normally places and sizes itself along the parent's bottom edge; these styles
      // leave that to Layout.
      return {STATUSCLASSNAMEW, CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 0};
    case ControlKind::FolderTree:
      return {L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
              WS_EX_CLIENTEDGE};
    case ControlKind::DriveList:
      return {L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0};
  }
  return {L"STATIC", 0, 0};
}

// What a message box of this kind is captioned and shows.
std::pair<const wchar_t*, UINT> BoxOf(shell::BoxKind kind) {
  switch (kind) {
    case shell::BoxKind::Error:
      return {L"Error", MB_ICONERROR};
    case shell::BoxKind::Warning:
      return {L"Warning", MB_ICONWARNING};
    case shell::BoxKind::Information:
      return {L"Information", MB_ICONINFORMATION};
  }
  return {L"QUARVEL", 0};
}

// Notifications of controls inside panels and group boxes go to the form, where the handlers
// are; so do their colour requests.
bool ForwardedToForm(UINT message) {
  return message == WM_COMMAND || message == WM_NOTIFY || message == WM_CTLCOLORSTATIC ||
         message == WM_CTLCOLORBTN || message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
}

}  // namespace

// The first call measures, the second converts. Lengths are passed explicitly, so no closing zero
// is counted, and empty text returns early because the API treats a length of zero as an error. A
// two-byte "é" gives a size of 1.
std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// The reverse of Wide, in the same two passes: one wide "é" measures as 2 bytes.
std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

// Call once per process before any form is created: registering a class name a second time fails
// and gives false.
bool Win32Form::RegisterClasses(HINSTANCE instance) {
  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  form.lpfnWndProc = FormProc;
  form.hInstance = instance;
  form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A class names a system colour by its index plus one, so that index zero is not read as no
  // brush.
  form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  form.hIcon = LoadIconW(instance, L"QUARVEL");
  form.lpszClassName = kFormClass;
  WNDCLASSEXW panel{};
  panel.cbSize = sizeof panel;
  panel.lpfnWndProc = PanelProc;
  panel.hInstance = instance;
  panel.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Reserves the slot at offset 0 that Create writes the style to and PanelProc paints from. The
  // class has no background brush, since PanelProc erases the panel itself.
  panel.cbWndExtra = kPanelStyleBytes;
  panel.lpszClassName = kPanelClass;
  return RegisterClassExW(&form) != 0 && RegisterClassExW(&panel) != 0;
}

Win32Form::Win32Form(const shell::FormTable& table, HINSTANCE instance)
    : instance_(instance), table_(table) {}

// DestroyWindow sends its last messages through FormProc, which clears hwnd_; if the owner took
// this window down earlier, hwnd_ is already null. The derived part is gone by now, so its
// overrides no longer see these messages. The fonts go last, when no control uses them.
Win32Form::~Win32Form() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  FreeFonts();
}

// Builds the form hidden, to be shown later. It is meant to run once per object: controls_ is
// appended to and not cleared, and a second set would break the match between ids and positions.
void Win32Form::Create(HWND owner) {
  owner_ = owner;
  const DWORD style = FormStyle(table_.border);
  // The last argument brings this object to FormProc, which sets hwnd_ while the call is still
  // running, so messages sent during creation find it. The size here is provisional; Layout sets
  // the scaled one.
  hwnd_ = CreateWindowExW(FormExStyle(table_.border), kFormClass, Wide(table_.caption).c_str(),
                          style, CW_USEDEFAULT, CW_USEDEFAULT, table_.width, table_.height, owner,
                          nullptr, instance_, this);
  dpi_ = GetDpiForWindow(hwnd_);
  // GetDpiForWindow gives 0 for an invalid window; 96 is Windows' DPI at 100 %.
  if (dpi_ == 0) dpi_ = 96;
  MakeFonts();

  bool radioSeen = false;
  // Ids count up with the entries, so the entry at position n has the id kFirstControlId + n and
  // stands at controls_[n]. Handle relies on this: an entry skipped in the loop would send later
  // clicks to the wrong control.
  int id = kFirstControlId;
  for (const ControlEntry& entry : table_.controls) {
    // Find sees only the controls made so far. A panel or group box must therefore stand before
    // its contents in the table; otherwise they become children of the form itself.
    const Placed* holder = entry.owner.empty() ? nullptr : Find(entry.owner);
    const bool firstRadio = entry.kind == ControlKind::RadioButton && !radioSeen;
    radioSeen = radioSeen || entry.kind == ControlKind::RadioButton;
    const ControlClass kind = ClassOf(entry, firstRadio);
    const DWORD controlStyle =
        WS_CHILD | kind.style | (entry.Has(shell::kHidden) ? 0 : static_cast<DWORD>(WS_VISIBLE));
    // Created without a size; Layout gives the control its place once all of them exist.
    HWND control =
        CreateWindowExW(kind.exStyle, kind.name, Wide(entry.caption).c_str(), controlStyle, 0, 0, 0,
                        0, holder != nullptr ? holder->hwnd : hwnd_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance_, nullptr);
    if (entry.kind == ControlKind::Panel) {
      SetWindowLongPtrW(control, 0, static_cast<LONG_PTR>(entry.style));
    }
    if (entry.kind == ControlKind::GroupBox) {
      // GroupProc gets this form as its data and uses it to paint, so the form has to outlive the
      // box; the destructor sees to that by destroying the window first.
      SetWindowSubclass(control, GroupProc, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    // A maxLength of zero leaves the edit control's own limit in force.
    if (entry.kind == ControlKind::Edit && entry.maxLength > 0) {
      SendMessageW(control, EM_LIMITTEXT, static_cast<WPARAM>(entry.maxLength), 0);
    }
    if (entry.Has(shell::kChecked)) SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
    if (entry.kind == ControlKind::ProgressBar) SendMessageW(control, PBM_SETRANGE32, 0, 0);
    // Keeps a pointer to the table's entry but a copy of its rectangle, which Move may change
    // without touching the table.
    controls_.push_back({&entry, control, entry.rect});
  }
  Layout();

  // Centred on the owner's monitor, as the forms are on the desktop.
  RECT frame;
  // Measured after Layout, when the frame has its final size.
  GetWindowRect(hwnd_, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(owner != nullptr ? owner : hwnd_, MONITOR_DEFAULTTOPRIMARY),
                  &monitor);
  const RECT& area = monitor.rcWork;
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // The work area leaves out the taskbar. With an area of 1920 by 1040 at 0,0 and a frame of 800
  // by 600, the form lands at 560,220.
  SetWindowPos(hwnd_, nullptr, area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Run at creation and at each change of DPI. The old fonts are deleted while controls may still
// hold them, so Layout has to follow, as it hands out the new ones.
void Win32Form::MakeFonts() {
  FreeFonts();
  const auto make = [&](int pixels, int weight, const wchar_t* face) {
    // A negative height asks for the height of the characters, a positive one for that of the
    // whole line cell.
    return CreateFontW(-Scale(pixels), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, face);
  };
  const std::wstring face = Wide(shell::kWindowFontFamily);
  font_ = make(shell::kWindowFontPixels, FW_NORMAL, face.c_str());
  bold_ = make(shell::kWindowFontPixels, FW_BOLD, face.c_str());
  large_ = make(13, FW_BOLD, face.c_str());
  title_ = make(16, FW_BOLD, L"Arial");
}

void Win32Form::FreeFonts() {
  for (HFONT* font : {&font_, &bold_, &large_, &title_}) {
    if (*font != nullptr) DeleteObject(*font);
    *font = nullptr;
  }
}

// Sizes the window so that its client area, not its frame, has the table's scaled size, then
// places each control relative to its own parent and gives it its font. It can be repeated: it
// works from the unscaled rectangles, so rounding does not build up.
void Win32Form::Layout() {
  RECT client{0, 0, Scale(table_.width), Scale(table_.height)};
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
  AdjustWindowRectExForDpi(&client, style, FALSE, exStyle, dpi_);
  SetWindowPos(hwnd_, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (const Placed& control : controls_) {
    const shell::Rect& r = control.rect;
    SetWindowPos(control.hwnd, nullptr, Scale(r.left), Scale(r.top), Scale(r.width),
                 Scale(r.height), SWP_NOZORDER | SWP_NOACTIVATE);
    // With several font flags set, title wins over large and large over bold.
    HFONT font = control.entry->Has(shell::kTitleFont)   ? title_
                 : control.entry->Has(shell::kLargeFont) ? large_
                 : control.entry->Has(shell::kBold)      ? bold_
                                                         : font_;
    SendMessageW(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // Done after the font is set, because the closed field's height depends on it.
    if (control.entry->kind == ControlKind::DriveList) FitDropDown(control.hwnd, Scale(r.height));
  }
}

void Win32Form::FitDropDown(HWND combo, int height) const {
  // A drop-down list's height is its list's when open; closed, its field's, which follows
  // the field's item height. The list gets room for a few drives, the field the table's height.
  RECT place;
  GetWindowRect(combo, &place);
  SetWindowPos(combo, nullptr, 0, 0, place.right - place.left, height + Scale(160),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // How the field grows with its item height is the theme's: it is found by steps.
  auto item = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  // For a wanted height of 24, a closed height of 21 and an item height of 15, the item grows to
  // 18 if each step adds one pixel. The limit of eight ends the search when the field jumps past
  // the height and would swing back and forth.
  for (int step = 0; step < 8; ++step) {
    GetWindowRect(combo, &place);
    const int closed = place.bottom - place.top;
    if (closed == height) break;
    item += closed < height ? 1 : -1;
    if (item < 1) break;
    SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), static_cast<LPARAM>(item));
  }
}

// Gives the first control of that name, or null. The pointer may go stale when controls_ grows;
// Create uses its holder before it adds the new control.
const Win32Form::Placed* Win32Form::Find(std::string_view name) const {
  for (const Placed& control : controls_) {
    if (control.entry->name == name) return &control;
  }
  return nullptr;
}

Win32Form::Placed* Win32Form::Find(std::string_view name) {
  for (Placed& control : controls_) {
    if (control.entry->name == name) return &control;
  }
  return nullptr;
}

// An unknown name gives null, which the setters below pass over silently and the getters answer
// with false or empty text.
HWND Win32Form::Control(std::string_view name) const {
  const Placed* control = Find(name);
  return control != nullptr ? control->hwnd : nullptr;
}

// Runs a message loop of its own and returns once CloseForm has set modalDone_ or the program is
// to end. The form is hidden, not destroyed, so the caller can still read its controls, and what
// they hold is there the next time.
bool Win32Form::ShowModal() {
  if (hwnd_ == nullptr) return false;
  // Set before OnShow, so that a CloseForm called from there counts and the loop below is not
  // entered.
  modal_ = true;
  modalDone_ = false;
  accepted_ = false;
  if (owner_ != nullptr) EnableWindow(owner_, FALSE);
  OnShow();
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  // Painted whole before the loop starts: some window managers under Wine show a window that
  // waits for its first paint as a black rectangle until it is moved.
  RedrawWindow(hwnd_, nullptr, nullptr,
               RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  MSG message;
  bool quit = false;
  while (!modalDone_) {
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
      quit = true;
      break;
    }
    // Handles Tab, the arrow keys, Enter and Escape; the last two can reach Handle as IDOK and
    // IDCANCEL.
    if (!IsDialogMessageW(hwnd_, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // The owner is enabled before the form is hidden: with the owner still disabled, Windows would
  // activate some other program's window.
  if (owner_ != nullptr) EnableWindow(owner_, TRUE);
  ShowWindow(hwnd_, SW_HIDE);
  if (owner_ != nullptr) SetActiveWindow(owner_);
  modal_ = false;
  // The program's end was asked for inside the form: the main loop sees it too.
  if (quit) PostQuitMessage(static_cast<int>(message.wParam));
  return accepted_;
}

void Win32Form::SetVisible(std::string_view control, bool visible) {
  HWND hwnd = Control(control);
  if (hwnd == nullptr) return;
  // Read before the change. It is also false while the form itself is hidden, when there is
  // nothing on the screen to redraw.
  const bool wasVisible = IsWindowVisible(hwnd) != FALSE;
  ShowWindow(hwnd, visible ? SW_SHOWNA : SW_HIDE);
  if (visible || !wasVisible) return;
  // What lay under a hidden control is drawn again, down to the controls there: panels and
  // group boxes clip what they hold, so it would keep the hidden control's text otherwise.
  HWND parent = GetParent(hwnd);
  RECT place;
  GetWindowRect(hwnd, &place);
  // Turns both corners from screen coordinates into the parent's, which RedrawWindow expects.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
  RedrawWindow(parent, &place, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

bool Win32Form::Visible(std::string_view control) const {
  // The style, not IsWindowVisible: a control stays shown while its window is hidden.
  HWND hwnd = Control(control);
  return hwnd != nullptr && (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Win32Form::SetEnabled(std::string_view control, bool enabled) {
  if (HWND hwnd = Control(control)) EnableWindow(hwnd, enabled ? TRUE : FALSE);
}

void Win32Form::SetText(std::string_view control, const std::string& text) {
  if (HWND hwnd = Control(control)) SetWindowTextW(hwnd, Wide(text).c_str());
}

std::string Win32Form::Text(std::string_view control) const {
  HWND hwnd = Control(control);
  if (hwnd == nullptr) return {};
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  // The length asked for beforehand may be larger than the text, so the count actually copied
  // decides; this also drops the closing zero.
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return Utf8(text);
}

bool Win32Form::Checked(std::string_view control) const {
  HWND hwnd = Control(control);
  return hwnd != nullptr && SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Takes unscaled table coordinates. They are stored as well as applied, so the control stays at
// its new place when Layout runs again.
void Win32Form::Move(std::string_view control, int left, int top) {
  Placed* placed = Find(control);
  if (placed == nullptr) return;
  placed->rect.left = left;
  placed->rect.top = top;
  SetWindowPos(placed->hwnd, nullptr, Scale(left), Scale(top), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Form::Focus(std::string_view control) {
  if (HWND hwnd = Control(control)) SetFocus(hwnd);
}

void Win32Form::ShowBox(shell::BoxKind kind, const std::string& text) {
  const auto [caption, icon] = BoxOf(kind);
  // The form is drawn as it stands before the box comes over it.
  if (hwnd_ != nullptr && IsWindowVisible(hwnd_)) UpdateWindow(hwnd_);
  MessageBoxW(hwnd_, Wide(text).c_str(), caption, MB_OK | icon);
}

// Handles what is waiting in the queue without blocking, so that a long run can keep the window
// alive. Clicks are dispatched too: handlers can run inside this call, and the caller must be
// ready for the state they change.
void Win32Form::ProcessPendingEvents() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The quit message has been taken off the queue, so it is posted again for the outer loop.
      // Returning at once matters: going on would find the same message again without end.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    // The message may belong to any of the thread's forms, so the keys are handled by the top
    // window it was sent to.
    if (!IsDialogMessageW(GetAncestor(message.hwnd, GA_ROOT), &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

// For a modal form this only records the answer; ShowModal's loop hides the form after the current
// handler has returned.
void Win32Form::CloseForm(bool accepted) {
  if (modal_) {
    accepted_ = accepted;
    modalDone_ = true;
  } else if (hwnd_ != nullptr) {
    // Not shown modally (nothing the forms do now): it is only put away.
    ShowWindow(hwnd_, SW_HIDE);
  }
}

// Finds the colour behind a control by walking outwards. A plain group box in a white panel asks
// the panel and gets white; one directly on the form reaches the form, which is not in controls_
// and so gets the table's own style.
HBRUSH Win32Form::FillOf(HWND area) const {
  for (const Placed& placed : controls_) {
    if (placed.hwnd != area) continue;
    // A group box is only a frame: what it holds stands on its owner's colour.
    if (placed.entry->kind == ControlKind::GroupBox && !HasOwnFill(placed.entry->style)) {
      return FillOf(GetParent(area));
    }
    return BrushOf(placed.entry->style);
  }
  return BrushOf(table_.style);
}

void Win32Form::Erase(HWND area, HDC dc) const {
  RECT client;
  GetClientRect(area, &client);
  FillRect(dc, &client, FillOf(area));
}

LRESULT CALLBACK Win32Form::FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<Win32Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, come before WM_NCCREATE, when no form is attached
  // yet.
  if (form == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  // The form is used again after this call, so no handler may delete it.
  const LRESULT result = form->Handle(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // The window is gone (closed, or with its owner): the form must not reach it again.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    form->hwnd_ = nullptr;
  }
  return result;
}

// OnMessage comes first and ends the matter by returning true, with its result as the answer. A
// case that breaks goes on to Windows' default handling; one that returns does not.
LRESULT Win32Form::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (OnMessage(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // IDOK and IDCANCEL are 1 and 2, so kFirstControlId has to lie above them, or a control's
      // click would be taken for a key.
      if (id == IDOK || id == IDCANCEL) {
        // Enter presses the default button; Escape is a dialog's close box (the main window
        // has none to stand for).
        if (id == IDCANCEL) {
          if (table_.border != shell::FormBorder::Fixed) OnClose();
          return 0;
        }
        // The first enabled default button in table order is treated as if clicked; a disabled one
        // is passed over, and with none left Enter does nothing.
        for (const Placed& control : controls_) {
          if (control.entry->Has(shell::kDefaultButton) && IsWindowEnabled(control.hwnd)) {
            OnCommand(control.entry->name, BN_CLICKED);
            return 0;
          }
        }
        return 0;
      }
      // The id's place in controls_: kFirstControlId + 2 is the third entry. A smaller id would
      // wrap to a huge index, and the test below rejects it as well.
      const std::size_t index = static_cast<std::size_t>(id - kFirstControlId);
      if (id >= kFirstControlId && index < controls_.size()) {
        OnCommand(controls_[index].entry->name, HIWORD(wParam));
      }
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // lParam is the control that asks, so its parent is the area whose colour has to show behind
      // it.
      HBRUSH brush = FillOf(GetParent(reinterpret_cast<HWND>(lParam)));
      // On a button's face the common handling sets the face's text colours too.
      if (brush == GetSysColorBrush(COLOR_BTNFACE)) break;
      // Without this the text would be drawn on a box of the device context's own background
      // colour instead of the brush's.
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(brush);
    }
    case WM_ERASEBKGND:
      Erase(hwnd_, reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_DPICHANGED: {
      // Set before the fonts and the layout, which depend on it; 144, for example, is 150 %.
      dpi_ = HIWORD(wParam);
      MakeFonts();
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      // Only the suggested position is taken, since Layout works out the size from the table.
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      Layout();
      return 0;
    }
    case WM_CLOSE:
      // Default handling would destroy the window; here OnClose decides whether it closes.
      OnClose();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// Works without the form object: the style in the window's extra bytes is all that painting needs.
// Forwarded messages keep their parameters, so Handle still sees the original control's id and
// window.
LRESULT CALLBACK Win32Form::PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (ForwardedToForm(message)) {
    return SendMessageW(GetAncestor(hwnd, GA_ROOT), message, wParam, lParam);
  }
  if (message == WM_ERASEBKGND) {
    const auto style = static_cast<std::uint32_t>(GetWindowLongPtrW(hwnd, 0));
    RECT client;
    GetClientRect(hwnd, &client);
    auto* dc = reinterpret_cast<HDC>(wParam);
    FillRect(dc, &client, BrushOf(style));
    // The edge is drawn inside the client area, after the fill that would otherwise cover it.
    if ((style & shell::kSunken) != 0) DrawEdge(dc, &client, BDR_SUNKENOUTER, BF_RECT);
    if ((style & shell::kRaised) != 0) DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
    return 1;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK Win32Form::GroupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR /*id*/, DWORD_PTR data) {
  if (ForwardedToForm(message)) {
    return SendMessageW(GetAncestor(hwnd, GA_ROOT), message, wParam, lParam);
  }
  // The button class leaves a group box's background unerased, and its parent clips it out:
  // unfilled, its interior would show whatever the screen held there before.
  if (message == WM_ERASEBKGND) {
    reinterpret_cast<const Win32Form*>(data)->Erase(hwnd, reinterpret_cast<HDC>(wParam));
    return 1;
  }
  // Everything else goes on to the button class's own procedure, which draws the frame and
  // caption.
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace quarvel::win32
