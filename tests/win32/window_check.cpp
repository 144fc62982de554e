// Checks quarvel.exe from outside, as a user sees and works it: the window and its forms are
// found by their captions, every control by the identifier the form tables give it, and the
// checks read what Windows shows (captions, visibility, places, list items, message boxes,
// and the pixels of panels and group boxes in the pictures taken).
// The file dialog is answered by typing names into it, as a user does; a folder is dropped
// on the window as Explorer drops one.
//
//   quarvel-window-check [--layout] QUARVEL_EXE [SCREENSHOT_FOLDER]
//
// Run in a folder holding a.gml, b.gml, Łódź.gml, the long-named
// a_rather_long_tile_name_0123456.gml and an empty folder wyjście (the dropped folder działki
// is made there), a large layer set held/big, a copy of it stopped/big and changes to them,
// changes.gml. Prints every failed step, the start time and "N passed, N failed"; exit status
// 1 on any failure.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell_model/form_tables.h"

namespace {

using quarvel::shell::ControlEntry;
using quarvel::shell::ControlKind;
using quarvel::shell::FormTable;
constexpr int kFirstControlId = 1000;  // as the window numbers its controls
constexpr char kLongName[] = "a_rather_long_tile_name_0123456.gml";

std::string Utf8(const std::wstring& wide) {
  std::string utf8(wide.size() * 4 + 1, '\0');
  utf8.resize(static_cast<std::size_t>(
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                          static_cast<int>(utf8.size()), nullptr, nullptr)));
  return utf8;
}

std::wstring Wide(const std::string& utf8) {
  std::wstring wide(utf8.size() + 1, L'\0');
  wide.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          static_cast<int>(wide.size()))));
  return wide;
}

// The steps' outcomes; a failed one is printed at once.
struct Tally {
  int passed = 0;
  int failed = 0;

  bool Check(bool ok, const std::string& what) {
    if (ok) {
      ++passed;
    } else {
      ++failed;
      std::printf("FAIL %s\n", what.c_str());
      std::fflush(stdout);
    }
    return ok;
  }
};

std::string TextOf(HWND window) {
  std::wstring text(1024, L'\0');
  const LRESULT length =
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return Utf8(text);
}

// Waits up to seconds for done to hold, looking every 50 ms.
bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Calls look for each visible top-level window of the process, until it returns false.
void ForEachShownWindow(DWORD process, const std::function<bool(HWND)>& look) {
  struct Search {
    DWORD process;
    const std::function<bool(HWND)>* look;
  } search{process, &look};
  EnumWindows(
      [](HWND top, LPARAM data) -> BOOL {
        auto* wanted = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(top, &owner);
        if (owner != wanted->process || !IsWindowVisible(top)) return TRUE;
        return (*wanted->look)(top) ? TRUE : FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// A visible top-level window of the process of the class and caption given (any caption
// when empty).
HWND TopWindow(DWORD process, const wchar_t* windowClass, const std::string& caption) {
  HWND found = nullptr;
  ForEachShownWindow(process, [&](HWND top) {
    if (ClassOf(top) != windowClass || (!caption.empty() && TextOf(top) != caption)) return true;
    found = top;
    return false;
  });
  return found;
}

// The child of parent (at any depth) with the control identifier id.
HWND ChildById(HWND parent, int id) {
  std::pair<int, HWND> wanted{id, nullptr};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) -> BOOL {
        auto* search = reinterpret_cast<std::pair<int, HWND>*>(data);
        if (GetDlgCtrlID(child) != search->first) return TRUE;
        search->second = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&wanted));
  return wanted.second;
}

// One form of the program, its controls found through its table.
struct Form {
  Tally& tally;
  const FormTable& table;
  HWND hwnd = nullptr;

  HWND Control(std::string_view name) const {
    for (std::size_t i = 0; i < table.controls.size(); ++i) {
      if (table.controls[i].name == name) {
        return ChildById(hwnd, kFirstControlId + static_cast<int>(i));
      }
    }
    return nullptr;
  }
  std::string Text(std::string_view name) const { return TextOf(Control(name)); }
  bool Visible(std::string_view name) const { return IsWindowVisible(Control(name)) != FALSE; }
  void SetText(std::string_view name, const std::string& text) const {
    SendMessageW(Control(name), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
  }
  bool Checked(std::string_view name) const {
    return SendMessageW(Control(name), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  // Clicks a check box or radio button until it shows want: under load Wine's button can lose
  // a played press when another window takes the capture in between.
  void Press(std::string_view name, bool want) const {
    for (int attempt = 0; attempt < 5 && Checked(name) != want; ++attempt) {
      SendMessageW(Control(name), BM_CLICK, 0, 0);
    }
  }
  // A click as the user makes one: refused for a control hidden or disabled.
  bool Click(std::string_view name) const {
    HWND button = Control(name);
    if (!tally.Check(button != nullptr && IsWindowVisible(button) && IsWindowEnabled(button),
                     "click " + std::string(name) + ": hidden, disabled or missing")) {
      return false;
    }
    // What a click ends in: the button's command to its parent. BM_CLICK plays the mouse
    // instead, and under load Wine's button loses the press when a closing dialog takes the
    // capture in between.
    PostMessageW(GetParent(button), WM_COMMAND,
                 MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(button)), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    return true;
  }
  std::vector<std::string> Items(std::string_view name) const {
    HWND list = Control(name);
    std::vector<std::string> items;
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::wstring item(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1,
                        L'\0');
      item.resize(static_cast<std::size_t>(
          SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
      items.push_back(Utf8(item));
    }
    return items;
  }

  // Every control of the table: there, captioned, shown or hidden, and placed as the table
  // says at the window's DPI. shownNow names the controls whose visibility has changed from
  // the table's by now.
  void CheckControls(const std::vector<std::pair<std::string, bool>>& shownNow) const {
    const UINT dpi = GetDpiForWindow(hwnd);
    const auto scale = [&](int pixels) { return MulDiv(pixels, static_cast<int>(dpi), 96); };
    RECT client;
    GetClientRect(hwnd, &client);
    tally.Check(client.right == scale(table.width) && client.bottom == scale(table.height),
                std::string(table.name) + " client area " + std::to_string(client.right) + "x" +
                    std::to_string(client.bottom));
    tally.Check(TextOf(hwnd) == table.caption, std::string(table.name) + " caption");
    for (const ControlEntry& control : table.controls) {
      const std::string name(control.name);
      HWND window = Control(control.name);
      if (!tally.Check(window != nullptr, name + " missing")) continue;
      const bool captioned =
          control.kind == ControlKind::Label || control.kind == ControlKind::Button ||
          control.kind == ControlKind::CheckBox || control.kind == ControlKind::RadioButton ||
          control.kind == ControlKind::GroupBox;
      if (captioned) {
        tally.Check(TextOf(window) == control.caption, name + " caption: " + TextOf(window));
      }
      bool shown = !control.Has(quarvel::shell::kHidden);
      for (const auto& [changed, now] : shownNow) {
        if (changed == name) shown = now;
      }
      if (IsWindowVisible(GetParent(window))) {
        tally.Check((IsWindowVisible(window) != FALSE) == shown, name + " visibility");
      }
      RECT place;
      GetWindowRect(window, &place);
      MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
      const quarvel::shell::Rect& r = control.rect;
      tally.Check(place.left == scale(r.left) && place.top == scale(r.top) &&
                      place.right - place.left == scale(r.width) &&
                      place.bottom - place.top == scale(r.height),
                  name + " at " + std::to_string(place.left) + "," + std::to_string(place.top) +
                      " " + std::to_string(place.right - place.left) + "x" +
                      std::to_string(place.bottom - place.top));
    }
  }
};

// The text of a message box: its static controls' text.
std::string BoxText(HWND box) {
  std::string text;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM data) -> BOOL {
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        const std::string shown = TextOf(child);
        if (std::wstring(name) == L"Static" && !shown.empty()) {
          *reinterpret_cast<std::string*>(data) += shown;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

// What a window's client area shows, as a 24-bit bottom-up DIB keeps it (rows padded to four
// bytes, blue green red).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> bits;

  int Stride() const { return (width * 3 + 3) & ~3; }
  COLORREF At(int x, int y) const {
    const unsigned char* pixel =
        bits.data() + static_cast<std::size_t>(height - 1 - y) * Stride() + x * 3;
    return RGB(pixel[2], pixel[1], pixel[0]);
  }
  void Save(const std::wstring& path) const {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(bits.size());
    std::ofstream out(path.c_str(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(bits.data()),
              static_cast<std::streamsize>(bits.size()));
  }
};

Picture Capture(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  Picture picture{client.right, client.bottom, {}};
  HDC source = GetDC(window);
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = picture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, picture.width, picture.height, source, 0, 0, SRCCOPY);
  GdiFlush();
  const auto* first = static_cast<const unsigned char*>(bits);
  if (first != nullptr) {
    picture.bits.assign(first, first + static_cast<std::size_t>(picture.Stride()) * picture.height);
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, source);
  return picture;
}

// The colour the table gives an area of a form: a group box shows its owner's, a panel its
// own, and a form or panel without white or grey is in the colour of a button's face.
COLORREF FillOf(const FormTable& table, const ControlEntry* area) {
  const auto own = [](std::uint32_t style) {
    return (style & (quarvel::shell::kWhite | quarvel::shell::kGrey)) != 0;
  };
  while (area != nullptr && area->kind == ControlKind::GroupBox && !own(area->style)) {
    area = area->owner.empty() ? nullptr : table.Find(area->owner);
  }
  const std::uint32_t style = area != nullptr ? area->style : table.style;
  if ((style & quarvel::shell::kWhite) != 0) return RGB(255, 255, 255);
  if ((style & quarvel::shell::kGrey) != 0) return RGB(192, 192, 192);
  return GetSysColor(COLOR_BTNFACE);
}

// Where control stands in its form's client area, from the table at the form's DPI.
RECT PlaceOf(const Form& form, const ControlEntry& control) {
  const int dpi = static_cast<int>(GetDpiForWindow(form.hwnd));
  RECT place{0, 0, MulDiv(control.rect.width, dpi, 96), MulDiv(control.rect.height, dpi, 96)};
  for (const ControlEntry* at = &control; at != nullptr;
       at = at->owner.empty() ? nullptr : form.table.Find(at->owner)) {
    OffsetRect(&place, MulDiv(at->rect.left, dpi, 96), MulDiv(at->rect.top, dpi, 96));
  }
  return place;
}

bool Holds(const FormTable& table, const ControlEntry& area, const ControlEntry& control) {
  for (const ControlEntry* at = &control; !at->owner.empty();) {
    at = table.Find(at->owner);
    if (at == nullptr) return false;
    if (at == &area) return true;
  }
  return false;
}

// Labels, check boxes and radio buttons fill their own background; past the end of their
// text (a right-aligned or wrapped label's text may reach its end) it must be their owner's.
bool EndShowsBackground(const ControlEntry& control) {
  switch (control.kind) {
    case ControlKind::Label:
      return !control.Has(quarvel::shell::kAlignRight) && !control.Has(quarvel::shell::kWordWrap);
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      return true;
    default:
      return false;
  }
}

// Where a window shows no paint at all: a block of black pixels, which no caption, frame or
// icon draws. Empty when there is none.
std::string UnpaintedBlock(const Picture& picture, int size) {
  const auto black = [&](int x, int y) { return picture.At(x, y) == RGB(0, 0, 0); };
  for (int y = 0; y + size <= picture.height; y += size / 2) {
    for (int x = 0; x + size <= picture.width; x += size / 2) {
      bool all = true;
      for (int dy = 0; all && dy < size; ++dy) {
        for (int dx = 0; all && dx < size; ++dx) all = black(x + dx, y + dy);
      }
      if (all) return "unpainted (black) at " + std::to_string(x) + "," + std::to_string(y);
    }
  }
  return {};
}

// The first shown child of window with a caption whose place shows a single colour: its text,
// frame or face never drawn. Empty when there is none.
std::string BlankChild(HWND window, const Picture& picture) {
  struct Search {
    HWND window;
    const Picture& picture;
    std::string found;
  } search{window, picture, {}};
  EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        auto* look = reinterpret_cast<Search*>(data);
        if (!IsWindowVisible(child) || TextOf(child).empty()) return TRUE;
        RECT place;
        GetWindowRect(child, &place);
        MapWindowPoints(nullptr, look->window, reinterpret_cast<POINT*>(&place), 2);
        const Picture& shown = look->picture;
        if (place.left < 0 || place.top < 0 || place.right > shown.width ||
            place.bottom > shown.height || place.left >= place.right || place.top >= place.bottom) {
          return TRUE;
        }
        const COLORREF first = shown.At(place.left, place.top);
        for (int y = place.top; y < place.bottom; ++y) {
          for (int x = place.left; x < place.right; ++x) {
            if (shown.At(x, y) != first) return TRUE;
          }
        }
        look->found = "\"" + TextOf(child) + "\" not drawn";
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Where the form's own background shows (away from every control shown) something other than
// the form's colour: text left over from controls hidden since.
std::string FormBackgroundFault(const Form& form, const Picture& picture) {
  const int dpi = static_cast<int>(GetDpiForWindow(form.hwnd));
  std::vector<RECT> covered;
  for (const ControlEntry& control : form.table.controls) {
    if (!control.owner.empty() || !form.Visible(control.name)) continue;
    RECT place;
    GetWindowRect(form.Control(control.name), &place);
    MapWindowPoints(nullptr, form.hwnd, reinterpret_cast<POINT*>(&place), 2);
    InflateRect(&place, MulDiv(2, dpi, 96), MulDiv(2, dpi, 96));
    covered.push_back(place);
  }
  const COLORREF wanted = FillOf(form.table, nullptr);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const POINT at{x, y};
      if (picture.At(x, y) == wanted || std::any_of(covered.begin(), covered.end(), [&](auto& r) {
            return PtInRect(&r, at) != FALSE;
          })) {
        continue;
      }
      return std::string(form.table.name) + " background at " + std::to_string(x) + "," +
             std::to_string(y);
    }
  }
  return {};
}

// What is wrong first with the paint of form in picture: no part of it left unpainted; the
// form's background free of left-over text; and the interior of each shown panel and group
// box, away from its edge, its caption and the other controls shown, and the end of each
// label, check box and radio button it holds in the area's colour. Empty when all is right.
// Unpainted, an area shows whatever the screen held before.
std::string PaintFault(const Form& form, const Picture& picture) {
  const int dpi = static_cast<int>(GetDpiForWindow(form.hwnd));
  const auto scale = [&](int pixels) { return MulDiv(pixels, dpi, 96); };
  if (std::string fault = UnpaintedBlock(picture, scale(16)); !fault.empty()) return fault;
  if (std::string fault = BlankChild(form.hwnd, picture); !fault.empty()) return fault;
  if (std::string fault = FormBackgroundFault(form, picture); !fault.empty()) return fault;
  for (const ControlEntry& area : form.table.controls) {
    if ((area.kind != ControlKind::Panel && area.kind != ControlKind::GroupBox) ||
        !form.Visible(area.name)) {
      continue;
    }
    RECT inside = PlaceOf(form, area);
    InflateRect(&inside, -scale(4), -scale(4));
    if (area.kind == ControlKind::GroupBox) inside.top += scale(14);
    std::vector<RECT> covered;
    std::vector<RECT> ends;
    for (const ControlEntry& control : form.table.controls) {
      if (&control == &area || Holds(form.table, control, area) || !form.Visible(control.name)) {
        continue;
      }
      RECT place = PlaceOf(form, control);
      if (Holds(form.table, area, control) && EndShowsBackground(control)) {
        ends.push_back({place.right - scale(6), place.top + scale(2), place.right - scale(2),
                        place.bottom - scale(2)});
      }
      InflateRect(&place, scale(2), scale(2));
      covered.push_back(place);
    }
    const COLORREF wanted = FillOf(form.table, &area);
    int wrong = 0;
    std::string first;
    const auto look = [&](const RECT& part, bool skipCovered) {
      for (int y = std::max<int>(part.top, 0); y < std::min<int>(part.bottom, picture.height);
           ++y) {
        for (int x = std::max<int>(part.left, 0); x < std::min<int>(part.right, picture.width);
             ++x) {
          const POINT at{x, y};
          if (skipCovered && std::any_of(covered.begin(), covered.end(), [&](const RECT& r) {
                return PtInRect(&r, at) != FALSE;
              })) {
            continue;
          }
          const COLORREF seen = picture.At(x, y);
          if (seen == wanted) continue;
          if (wrong++ == 0) {
            char text[64];
            std::snprintf(text, sizeof text, "first at %d,%d is %02X%02X%02X", x, y,
                          GetRValue(seen), GetGValue(seen), GetBValue(seen));
            first = text;
          }
        }
      }
    };
    look(inside, true);
    for (const RECT& end : ends) look(end, false);
    if (wrong > 0) {
      char text[64];
      std::snprintf(text, sizeof text, ": %d pixels not %02X%02X%02X, ", wrong, GetRValue(wanted),
                    GetGValue(wanted), GetBValue(wanted));
      return std::string(area.name) + text + first;
    }
  }
  return {};
}

class Program {
 public:
  Program(Tally& results, std::wstring exe)
      : tally(results), main{results, quarvel::shell::MainForm()}, exe_(std::move(exe)) {}
  ~Program() {
    if (process_.hProcess != nullptr) {
      if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(process_.hProcess, 1);
      }
      CloseHandle(process_.hThread);
      CloseHandle(process_.hProcess);
    }
  }

  // Starts the program with files to list and waits for its window and the splash's end.
  bool Start(const std::vector<std::string>& files) {
    std::wstring command = L"\"" + exe_ + L"\"";
    for (const std::string& file : files) command += L" \"" + Wide(file) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const auto started = std::chrono::steady_clock::now();
    if (!tally.Check(CreateProcessW(exe_.c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                                    nullptr, nullptr, &startup, &process_) != FALSE,
                     "start " + Utf8(exe_))) {
      return false;
    }
    const bool appeared = WaitFor(
        [&] {
          main.hwnd = TopWindow(process_.dwProcessId, L"QuarvelForm", "QUARVEL");
          return main.hwnd != nullptr;
        },
        60);
    if (!tally.Check(appeared, "main window shown")) return false;
    startSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    tally.Check(!IsWindowEnabled(main.hwnd) && main.Visible("PanelSplash"),
                "disabled behind the splash");
    return tally.Check(WaitFor([&] { return IsWindowEnabled(main.hwnd) != FALSE; }, 10),
                       "enabled after the splash");
  }

  // A form of the program shown over the main window.
  Form WaitForm(const FormTable& table) {
    Form form{tally, table};
    WaitFor(
        [&] {
          form.hwnd = TopWindow(process_.dwProcessId, L"QuarvelForm", std::string(table.caption));
          return form.hwnd != nullptr;
        },
        10);
    tally.Check(form.hwnd != nullptr, "form " + std::string(table.caption) + " shown");
    return form;
  }

  // Waits for a message box, checks its caption and text, and presses button.
  // With picture, a screenshot of the box is kept under that name.
  void AnswerBox(const std::string& caption, const std::string& text, int button = IDOK,
                 const wchar_t* picture = nullptr) {
    HWND box = nullptr;
    WaitFor([&] { return (box = TopWindow(process_.dwProcessId, L"#32770", "")) != nullptr; }, 10);
    if (!tally.Check(box != nullptr, "box \"" + text + "\" shown")) return;
    // Painted as it opens, with nothing done to it; a moment is allowed for the first paint.
    Picture look;
    std::string unpainted;
    WaitFor(
        [&] {
          look = Capture(box);
          unpainted = UnpaintedBlock(look, MulDiv(16, static_cast<int>(GetDpiForWindow(box)), 96));
          if (unpainted.empty()) unpainted = BlankChild(box, look);
          return unpainted.empty();
        },
        2);
    tally.Check(unpainted.empty(), "box \"" + text + "\" painted: " + unpainted);
    if (picture != nullptr && !screenshots.empty()) {
      look.Save((std::filesystem::path(screenshots) / picture).wstring());
    }
    tally.Check(
        TextOf(box) == caption && BoxText(box) == text,
        "box " + TextOf(box) + ": " + BoxText(box) + " (wanted " + caption + ": " + text + ")");
    PostMessageW(box, WM_COMMAND, button, 0);
    tally.Check(WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 10),
                "box closes with its button");
    // (Yes to stopping ends the program: there is nothing to wait for.)
    if (button != IDYES) Settle();
  }

  // Answers the file dialog of caption with the names typed into its name box.
  void AnswerFileDialog(const std::string& names, const std::string& caption = "Open GML File") {
    HWND dialog = nullptr;
    WaitFor(
        [&] { return (dialog = TopWindow(process_.dwProcessId, L"#32770", caption)) != nullptr; },
        15);
    if (!tally.Check(dialog != nullptr, "file dialog \"" + caption + "\" shown")) return;
    // The name box: a combo box (cmb13) in the dialogs of today, an edit box (edt1) before.
    HWND name = ChildById(dialog, 0x47C);
    if (name == nullptr) name = ChildById(dialog, 0x480);
    if (!tally.Check(name != nullptr, "file dialog's name box")) return;
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(names).c_str()));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    tally.Check(WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 10),
                "file dialog closes");
    Settle();
  }

  // The program's shown top-level windows, by class and caption.
  std::string ShownWindows() const {
    std::string found;
    ForEachShownWindow(process_.dwProcessId, [&](HWND top) {
      found += "; " + Utf8(ClassOf(top)) + " \"" + TextOf(top) + "\"";
      return true;
    });
    return found;
  }

  // Waits for the run to end: New File shown, or a box.
  bool WaitRun() {
    HWND box = nullptr;
    const bool ended = WaitFor(
        [&] {
          box = TopWindow(process_.dwProcessId, L"#32770", "");
          return box != nullptr || main.Visible("BitBtnNewFile");
        },
        60);
    if (box == nullptr) Settle();
    // What the window shows, when the run seems not to end.
    const std::string shown =
        ended
            ? std::string()
            : ": \"" + main.Text("LabelTranslating") + "\", \"" +
                  main.Text("LabelTranslationComplete") + "\", Convert " +
                  (main.Visible("BitBtnConvert") ? "shown" : "hidden") + ", " +
                  std::to_string(main.Items("ListBoxGMLFiles").size()) + " listed" + ShownWindows();
    return tally.Check(ended && box == nullptr,
                       "run ends with its statistics" + (box ? ": box " + BoxText(box) : shown));
  }

  // Waits until the window's thread is back at its messages: a handler seen half-way (a
  // control shown, the rest still to come) has then finished, or waits in a modal loop.
  void Settle() {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(main.hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
  }

  bool Ended(double seconds) {
    return WaitForSingleObject(process_.hProcess, static_cast<DWORD>(seconds * 1000)) ==
           WAIT_OBJECT_0;
  }
  DWORD Id() const { return process_.dwProcessId; }
  HANDLE Process() const { return process_.hProcess; }

  Tally& tally;
  Form main;
  double startSeconds = 0;
  std::wstring screenshots;  // where pictures of the forms go; none when empty

 private:
  std::wstring exe_;
  PROCESS_INFORMATION process_{};
};

// Looks at form once it is painted (its panels and group boxes right, or two seconds gone),
// checks their paint and keeps the picture under name in the program's screenshot folder.
void Shoot(Program& program, const Form& form, const wchar_t* name) {
  Picture picture;
  std::string fault;
  WaitFor(
      [&] {
        picture = Capture(form.hwnd);
        fault = PaintFault(form, picture);
        return fault.empty();
      },
      2);
  program.tally.Check(fault.empty(), Utf8(name) + " painted: " + fault);
  if (!program.screenshots.empty()) {
    picture.Save((std::filesystem::path(program.screenshots) / name).wstring());
  }
}

std::string FileNameOf(const std::string& path) {
  return Utf8(std::filesystem::path(Wide(path)).filename().wstring());
}

// The output folder dialog's list: the lines and the line of a folder.
struct FolderList {
  const Form& dialog;
  HWND list;

  LRESULT LineOf(const std::string& folder, LRESULT after = -1) const {
    const std::vector<std::string> lines = dialog.Items("DirectoryListBox1");
    for (std::size_t i = static_cast<std::size_t>(after + 1); i < lines.size(); ++i) {
      const std::size_t text = lines[i].find_first_not_of(' ');
      if (text != std::string::npos && lines[i].substr(text) == folder) {
        return static_cast<LRESULT>(i);
      }
    }
    return -1;
  }
  // A click on a line, as the user makes one: it highlights the line.
  void Click(LRESULT line) const {
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM(item.left + 4, (item.top + item.bottom) / 2);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(list, WM_LBUTTONUP, 0, at);
  }
  // A double click opens the line's folder.
  void Open(LRESULT line) const {
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    SendMessageW(dialog.hwnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_DBLCLK),
                 reinterpret_cast<LPARAM>(list));
  }
  // Opens folder, an absolute path, one line at a time from its drive down.
  bool OpenPath(const std::filesystem::path& folder) const {
    HWND drives = dialog.Control("DriveComboBox1");
    const std::wstring root = folder.root_path().wstring();
    const LRESULT drive = SendMessageW(drives, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(root.c_str()));
    if (drive == CB_ERR) return false;
    SendMessageW(drives, CB_SETCURSEL, static_cast<WPARAM>(drive), 0);
    SendMessageW(dialog.hwnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(drives), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(drives));
    for (const std::filesystem::path& part : folder.relative_path()) {
      if (part.empty()) continue;
      const LRESULT line = LineOf(Utf8(part.wstring()), SendMessageW(list, LB_GETCURSEL, 0, 0));
      if (line < 0) return false;
      Open(line);
    }
    return true;
  }
};

// The folder shown open in the output folder dialog's list: its highlighted line's path.
std::string OpenFolderName(const FolderList& folders) {
  const std::vector<std::string> lines = folders.dialog.Items("DirectoryListBox1");
  const LRESULT open = SendMessageW(folders.list, LB_GETCURSEL, 0, 0);
  if (open < 0 || static_cast<std::size_t>(open) >= lines.size()) return {};
  const std::size_t text = lines[open].find_first_not_of(' ');
  return text == std::string::npos ? std::string() : lines[open].substr(text);
}

// The output folder dialog: goes to the folder holding folder (from wherever the list opens),
// highlights folder with one click and presses button. A button of none presses Escape
// instead: the output folder stays as it was.
void ChooseFolder(Program& program, const std::string& folder, const char* button,
                  const std::string& opensIn = "") {
  Form& main = program.main;
  const std::string before = main.Text("EditOutputDirectory");
  if (!main.Click("BitBtnDirectory")) return;
  Form dialog = program.WaitForm(quarvel::shell::OutputDirForm());
  if (dialog.hwnd == nullptr) return;
  Shoot(program, dialog, L"output-folder-dialog.bmp");
  dialog.CheckControls({});
  const FolderList folders{dialog, dialog.Control("DirectoryListBox1")};
  if (!opensIn.empty()) {
    program.tally.Check(OpenFolderName(folders) == opensIn,
                        "the folder dialog opens in " + opensIn + ": " + OpenFolderName(folders));
  }
  std::error_code ignored;
  if (folders.LineOf(folder) < 0) folders.OpenPath(std::filesystem::current_path(ignored));
  const LRESULT line = folders.LineOf(folder);
  if (!program.tally.Check(line >= 0, "folder " + folder + " in the folder list")) return;
  folders.Click(line);
  if (button != nullptr) {
    dialog.Click(button);
  } else {
    PostMessageW(dialog.Control("DirectoryListBox1"), WM_KEYDOWN, VK_ESCAPE, 0);
  }
  program.tally.Check(WaitFor([&] { return !IsWindowVisible(dialog.hwnd); }, 10),
                      "folder dialog closes");
  program.Settle();
  if (button == nullptr) {
    program.tally.Check(main.Text("EditOutputDirectory") == before,
                        "Escape leaves the output folder: " + main.Text("EditOutputDirectory"));
  } else {
    program.tally.Check(FileNameOf(main.Text("EditOutputDirectory")) == folder,
                        "the folder clicked once is chosen: " + main.Text("EditOutputDirectory"));
  }
}

// The About box at this DPI: every text fits its label whole, and the version shown is the
// program's one version.
void CheckAboutBox(Program& program) {
  if (!program.main.Click("BitBtnAbout")) return;
  Form about = program.WaitForm(quarvel::shell::AboutForm());
  if (about.hwnd == nullptr) return;
  about.CheckControls({});
  // The labels' fonts as the window makes them (a font of another process cannot be used
  // here).
  const int dpi = static_cast<int>(GetDpiForWindow(about.hwnd));
  const std::wstring face = Wide(std::string(quarvel::shell::kWindowFontFamily));
  for (const ControlEntry& entry : about.table.controls) {
    if (entry.kind != quarvel::shell::ControlKind::Label) continue;
    const bool title = entry.Has(quarvel::shell::kTitleFont);
    const bool large = entry.Has(quarvel::shell::kLargeFont);
    const int pixels = title ? 16 : large ? 13 : quarvel::shell::kWindowFontPixels;
    const bool bold = title || large || entry.Has(quarvel::shell::kBold);
    HFONT font =
        CreateFontW(-MulDiv(pixels, dpi, 96), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                    FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, title ? L"Arial" : face.c_str());
    HWND control = about.Control(entry.name);
    const std::wstring text = Wide(TextOf(control));
    RECT client{};
    GetClientRect(control, &client);
    HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    about.tally.Check(size.cx <= client.right && size.cy <= client.bottom,
                      std::string(entry.name) + " fits: " + std::to_string(size.cx) + " x " +
                          std::to_string(size.cy) + " in " + std::to_string(client.right) + " x " +
                          std::to_string(client.bottom));
  }
  about.tally.Check(about.Text("Version") == std::string("Version ") + QUARVEL_VERSION &&
                        about.Text("BuildNumber") == QUARVEL_VERSION &&
                        program.main.Text("LabelVersion") == QUARVEL_VERSION,
                    "one version: " + about.Text("Version") + ", " + about.Text("BuildNumber") +
                        ", " + program.main.Text("LabelVersion"));
  about.Click("ButtonOK");
  WaitFor([&] { return !IsWindowVisible(about.hwnd); }, 10);
}

// Drops paths on the window as Explorer does: a DROPFILES block followed by the wide paths,
// each ended by a zero and the list by another, named by WM_DROPFILES. The block must be in
// the window's process, whose handle it is.
bool DropFiles(HANDLE process, HWND window, const std::vector<std::wstring>& paths) {
  DROPFILES header{};
  header.pFiles = sizeof header;
  header.fWide = TRUE;
  std::wstring list;
  for (const std::wstring& path : paths) list += path + L'\0';
  list += L'\0';
  std::vector<char> block(sizeof header + list.size() * sizeof(wchar_t));
  std::memcpy(block.data(), &header, sizeof header);
  std::memcpy(block.data() + sizeof header, list.data(), list.size() * sizeof(wchar_t));
  void* remote =
      VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  return remote != nullptr &&
         WriteProcessMemory(process, remote, block.data(), block.size(), nullptr) != FALSE &&
         PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0) != FALSE;
}

bool TakesDrops(HWND window) {
  return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
}

// The message box the program shows within 10 seconds, checked against caption and the
// start of its text; nullptr when none came.
HWND CheckedBox(Program& program, const std::string& caption, const std::string& textStart) {
  HWND box = nullptr;
  WaitFor([&] { return (box = TopWindow(program.Id(), L"#32770", "")) != nullptr; }, 10);
  if (!program.tally.Check(box != nullptr, "box \"" + textStart + "\" shown")) return nullptr;
  program.tally.Check(
      TextOf(box) == caption && BoxText(box).starts_with(textStart),
      "box " + TextOf(box) + ": " + BoxText(box) + " (wanted " + caption + ": " + textStart + ")");
  return box;
}

// Waits for box, answered, to close and for the window to be back at its messages.
void CloseBox(Program& program, HWND box) {
  program.tally.Check(WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 10),
                      "box closes");
  program.Settle();
}

// A folder as the window's sentences name it: no separator at its end.
std::string FolderText(std::string folder) {
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

// The About box, painted as it opens; OK closes it.
void LookAtAbout(Program& program) {
  if (!program.main.Click("BitBtnAbout")) return;
  Form about = program.WaitForm(quarvel::shell::AboutForm());
  if (about.hwnd == nullptr) return;
  Shoot(program, about, L"about-box.bmp");
  about.Click("ButtonOK");
  program.tally.Check(WaitFor([&] { return !IsWindowVisible(about.hwnd); }, 10),
                      "About box closes");
  program.Settle();
}

// The merged set's name asked for, painted as it opens; Cancel leaves the run unstarted.
void LookAtMergeName(Program& program, const std::string& file) {
  Form& main = program.main;
  main.Press("CheckBoxMerge", true);
  if (main.Click("BitBtnSelectFiles")) program.AnswerFileDialog(file);
  if (main.Click("BitBtnConvert")) {
    Form name = program.WaitForm(quarvel::shell::MergeNameForm());
    if (name.hwnd != nullptr) {
      Shoot(program, name, L"merge-name-dialog.bmp");
      name.Click("ButtonCancel");
      program.tally.Check(WaitFor([&] { return !IsWindowVisible(name.hwnd); }, 10),
                          "merge name form closes");
      program.Settle();
    }
  }
  main.Press("CheckBoxMerge", false);
}

// The name of the user's documents folder, where the output folder dialog first opens.
std::string DocumentsName() {
  PWSTR folder = nullptr;
  std::string name;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &folder))) {
    name = Utf8(std::filesystem::path(folder).filename().wstring());
  }
  CoTaskMemFree(folder);
  return name;
}

// Closing during a run: the question, painted as it opens; Yes stops the run and closes.
void CloseDuringRun(Program& program) {
  Form& main = program.main;
  // The close box is handled inside the run, at its first look at the messages.
  if (!main.Click("BitBtnConvert")) return;
  PostMessageW(main.hwnd, WM_CLOSE, 0, 0);
  program.AnswerBox("QUARVEL", "A conversion is in progress. Stop it and close QUARVEL?", IDYES,
                    L"closing-question.bmp");
  program.tally.Check(program.Ended(10), "stopped and closed");
  program.tally.Check(TopWindow(program.Id(), L"#32770", "") == nullptr, "no failure box");
}

// New File: the window as before a run, nothing of the run's display left over (picture
// kept under shot when given).
void NewFile(Program& program, const wchar_t* shot = nullptr) {
  Form& main = program.main;
  if (!main.Click("BitBtnNewFile")) return;
  program.tally.Check(WaitFor([&] { return main.Visible("BitBtnConvert"); }, 10),
                      "New File shows Convert");
  program.Settle();
  if (shot == nullptr) return;
  for (const char* gone : {"GroupBoxStats", "LabelProgresspercent", "LabelTranslationComplete"}) {
    program.tally.Check(!main.Visible(gone), std::string(gone) + " hidden after New File");
  }
  Shoot(program, main, shot);
}

// The progress bar while the set is streamed: its positions, and how long the stage was seen.
struct Streaming {
  std::vector<int> bar;
  double seconds = 0;
};

// Watches the stage until the program shows a box or ends. A read is answered only when the
// update looks at its messages, once a refresh: the loop reads without a pause of its own, so
// that it sees each refresh the window makes.
Streaming WatchStreaming(Program& program, const std::string& stage) {
  Form& main = program.main;
  Streaming seen;
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::seconds(120);
  std::optional<std::chrono::steady_clock::time_point> first;
  std::vector<std::pair<int, int>> read;  // position, the range's top
  while (std::chrono::steady_clock::now() < end && !program.Ended(0) &&
         TopWindow(program.Id(), L"#32770", "") == nullptr) {
    if (main.Text("LabelTranslating") != stage) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    const HWND bar = main.Control("ProgressBarConvert");
    const auto at = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
    const auto maximum = static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
    const auto now = std::chrono::steady_clock::now();
    if (!first) first = now;
    seen.seconds = std::chrono::duration<double>(now - *first).count();
    if (read.empty() || read.back() != std::pair(at, maximum)) read.emplace_back(at, maximum);
  }
  // The stage's caption is shown before the bar is set back for the stream, so the first
  // reads may still show the changes' conversion, over its own range.
  for (const auto& [at, maximum] : read) {
    if (maximum == read.back().second) seen.bar.push_back(at);
  }
  return seen;
}

// The file dialogs of Update layer set answered: the set's layer file, then the changes.
bool StartUpdate(Program& program, const std::filesystem::path& layerFile,
                 const std::string& changes) {
  if (!program.main.Click("BitBtnUpdate")) return false;
  program.AnswerFileDialog(Utf8(layerFile.wstring()), "Update Layer Set");
  program.AnswerFileDialog(changes);
  return true;
}

// The files of a folder and what they hold.
std::vector<std::pair<std::wstring, std::string>> FolderContents(
    const std::filesystem::path& folder) {
  std::vector<std::pair<std::wstring, std::string>> contents;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    contents.emplace_back(entry.path().filename().wstring(), FileText(entry.path()));
  }
  std::sort(contents.begin(), contents.end());
  return contents;
}

// An update of the large set held/big: the bar moves while the set is streamed and the update
// ends with its report. An update of its copy stopped/big closed while streaming stops
// quietly, the set as it was and no file of the update left.
void UpdateShowsProgressAndStops(Tally& tally, const std::wstring& exe,
                                 const std::wstring& screenshots) {
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::path layerFile = here / L"held" / L"big_ta.mif";
  const std::string changes = Utf8((here / L"changes.gml").wstring());
  const std::string streaming = "Updating the layer set big";
  {
    Program program(tally, exe);
    program.screenshots = screenshots;
    if (!program.Start({}) || !StartUpdate(program, layerFile, changes)) return;
    const Streaming seen = WatchStreaming(program, streaming);
    std::string positions;
    for (const int at : seen.bar) positions.append(" ").append(std::to_string(at));
    tally.Check(seen.bar.size() >= 3 && std::is_sorted(seen.bar.begin(), seen.bar.end()),
                "the bar moves while the set is streamed:" + positions);
    std::printf("update: the bar read at%s in the %.2f s the set was seen streamed\n",
                positions.c_str(), seen.seconds);
    if (HWND box = CheckedBox(program, "Information", "")) {
      tally.Check(BoxText(box).ends_with("Layer set big updated"),
                  "update report: " + BoxText(box));
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      CloseBox(program, box);
    }
    PostMessageW(program.main.hwnd, WM_CLOSE, 0, 0);
    tally.Check(program.Ended(10), "closes after the update");
  }
  layerFile = here / L"stopped" / L"big_ta.mif";
  const auto held = FolderContents(layerFile.parent_path());
  tally.Check(held != FolderContents(here / L"held"),
              "the update to the end changed its set, so that a set left as it was tells a stop");
  Program program(tally, exe);
  program.screenshots = screenshots;
  Form& main = program.main;
  if (!program.Start({}) || !StartUpdate(program, layerFile, changes)) return;
  // Closed once the bar has left the start, so that the stop comes while the set is streamed.
  const bool streamed = WaitFor(
      [&] {
        return main.Text("LabelTranslating") == streaming &&
               SendMessageW(main.Control("ProgressBarConvert"), PBM_GETPOS, 0, 0) > 0;
      },
      60);
  if (!tally.Check(streamed, "the second update streams the set: " + main.Text("LabelTranslating") +
                                 program.ShownWindows())) {
    return;
  }
  PostMessageW(main.hwnd, WM_CLOSE, 0, 0);
  program.AnswerBox("QUARVEL", "A conversion is in progress. Stop it and close QUARVEL?", IDYES);
  tally.Check(program.Ended(10), "the update stopped and closed");
  tally.Check(TopWindow(program.Id(), L"#32770", "") == nullptr, "no failure box");
  tally.Check(FolderContents(layerFile.parent_path()) == held,
              "a stopped update leaves the set as it was, and nothing beside it");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // --layout checks the forms' layout and one run only (a second DPI needs no more).
  const bool layoutOnly = argc > 1 && std::wstring(argv[1]) == L"--layout";
  if (layoutOnly) {
    --argc;
    ++argv;
  }
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: quarvel-window-check [--layout] QUARVEL_EXE [SCREENSHOT_FOLDER]\n");
    return 2;
  }
  // Places are read in physical pixels, as the window (per-monitor aware) lays them out.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  const std::wstring exe = argv[1];
  const std::filesystem::path settings = std::filesystem::path(exe).replace_extension(L".ini");
  std::error_code ignored;
  const std::string here = Utf8(std::filesystem::current_path(ignored).wstring());
  double startSeconds = 0;
  Tally tally;

  // The program file itself: its version and icon resources.
  DWORD ignoredHandle = 0;
  std::vector<char> version(GetFileVersionInfoSizeW(exe.c_str(), &ignoredHandle));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  const bool hasVersion =
      !version.empty() &&
      GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(version.size()), version.data()) &&
      VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) &&
      fixed != nullptr;
  // The program's version, with a fourth number of 0 where Windows wants four.
  const std::string fileVersion = hasVersion
                                      ? std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                            std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                            std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                                            std::to_string(LOWORD(fixed->dwFileVersionLS))
                                      : "";
  tally.Check(fileVersion == std::string(QUARVEL_VERSION) + ".0",
              "version resource " + fileVersion);
  wchar_t* product = nullptr;
  UINT productSize = 0;
  tally.Check(hasVersion &&
                  VerQueryValueW(version.data(), L"\\StringFileInfo\\080904B0\\ProductName",
                                 reinterpret_cast<void**>(&product), &productSize) &&
                  std::wstring(product) == L"QUARVEL",
              "product name QUARVEL");
  tally.Check(ExtractIconExW(exe.c_str(), -1, nullptr, nullptr, 0) >= 1, "an icon");

  {
    Program program(tally, exe);
    if (argc > 2) program.screenshots = argv[2];
    Form& main = program.main;
    if (program.Start({"b.gml", "Łódź.gml", "a.gml"})) {
      startSeconds = program.startSeconds;
      main.CheckControls({{"LabelSelect", true}});
      Shoot(program, main, L"window-first-look.bmp");
      tally.Check(main.Checked("RadioButtonTopo"), "Topo selected at start");
      LookAtAbout(program);
      CheckAboutBox(program);

      // The files named at the start, sorted as the list sorts.
      std::vector<std::string> names;
      for (const std::string& item : main.Items("ListBoxGMLFiles")) {
        names.push_back(FileNameOf(item));
      }
      tally.Check(names == std::vector<std::string>{"a.gml", "b.gml", "Łódź.gml"}, "sorted list");

      // No folder stored: the dialog opens in the user's documents, and Escape keeps the
      // output folder empty. Then the output folder with Set as Default: stored at once.
      ChooseFolder(program, "wyjście", nullptr, DocumentsName());
      ChooseFolder(program, "wyjście", "BitBtnDefault");
      tally.Check(FileText(settings).find("DefaultPath=") != std::string::npos &&
                      FileText(settings).find("wyjście") != std::string::npos,
                  "Set as Default stores the folder: " + FileText(settings));
      const std::string output = main.Text("EditOutputDirectory");

      // A conversion of the three files with the departed members list.
      main.Press("CheckBoxDepartedMembers", true);
      if (main.Click("BitBtnConvert") && program.WaitRun()) {
        const std::pair<const char*, const char*> statistics[] = {
            {"LabelTranslationComplete", "Files closed - translation complete"},
            {"LabelNumOfLinesRead", "Number of lines read: 207"},
            {"LabelPolys", "Polygon objects created:  6"},
            {"LabelCartoSymbols", "Cartographic symbols created:  0"},
            {"LabelTotalDMs", "Departed members listed:  1"},
        };
        for (const auto& [label, text] : statistics) {
          tally.Check(main.Text(label) == text && main.Visible(label),
                      std::string(label) + ": " + main.Text(label));
        }
        tally.Check(!main.Visible("BitBtnConvert") && !main.Visible("GroupBoxOpenFile") &&
                        main.Visible("GroupBoxStats"),
                    "Convert and the file group hidden, statistics shown");
        tally.Check(!TakesDrops(main.hwnd), "no drops taken after a run");
        Shoot(program, main, L"window-after-run.bmp");
      }

      if (layoutOnly) {
        // Still New File's look, the error box, the merged set's name, the filename dialog's
        // layout, and then the window closes during a run.
        NewFile(program, L"window-after-new-file.bmp");
        if (main.Click("BitBtnConvert")) {
          program.AnswerBox("Error", "GML file(s) not selected!", IDOK, L"error-box.bmp");
        }
        LookAtMergeName(program, "a.gml");
        if (main.Click("BitBtnSelectFiles")) program.AnswerFileDialog(kLongName);
        if (main.Click("BitBtnConvert")) {
          program.AnswerBox("Warning",
                            "The filenames should be shortened to avoid import problems in "
                            "MapInfo. Click OK to fix this.");
          Form dialog = program.WaitForm(quarvel::shell::FixFilenameForm());
          if (dialog.hwnd != nullptr) {
            Shoot(program, dialog, L"filename-dialog.bmp");
            dialog.CheckControls({});
            dialog.Click("ButtonDontChange");
            program.WaitRun();
          }
        }
        // A run stopped half-way writes into another folder than the one compared.
        NewFile(program);
        ChooseFolder(program, "keep", "BitBtnOK");
        if (main.Click("BitBtnSelectFiles")) program.AnswerFileDialog("a.gml");
        CloseDuringRun(program);
        std::printf("main window shown after %.2f s at %u DPI\n", startSeconds, GetDpiForSystem());
        std::printf("%d passed, %d failed\n", tally.passed, tally.failed);
        return tally.failed == 0 ? 0 : 1;
      }

      // New File keeps product, box and folder; empties the list and the statistics.
      NewFile(program, L"window-after-new-file.bmp");
      tally.Check(main.Items("ListBoxGMLFiles").empty(), "New File empties the list");
      tally.Check(
          main.Text("LabelPolys") == "Polygon objects created: " && !main.Visible("LabelPolys"),
          "statistics reset");
      tally.Check(main.Text("EditOutputDirectory") == output &&
                      main.Checked("CheckBoxDepartedMembers") && main.Checked("RadioButtonTopo"),
                  "New File keeps the folder, the box and the product");

      // The product buttons: an Address run of a Topography file finds nothing.
      main.Press("CheckBoxDepartedMembers", false);
      main.Press("RadioButtonAddress", true);
      tally.Check(main.Checked("RadioButtonAddress") && !main.Checked("RadioButtonTopo"),
                  "Address chosen");
      // Two files chosen at once come back as a folder and names; the list sorts them.
      if (main.Click("BitBtnSelectFiles")) program.AnswerFileDialog("\"b.gml\" \"a.gml\"");
      std::vector<std::string> chosen;
      for (const std::string& item : main.Items("ListBoxGMLFiles")) {
        chosen.push_back(FileNameOf(item));
        tally.Check(std::filesystem::path(Wide(item)).is_absolute(), "full path: " + item);
      }
      tally.Check(chosen == std::vector<std::string>{"a.gml", "b.gml"}, "two files chosen");
      const std::vector<std::string> listed = main.Items("ListBoxGMLFiles");
      if (main.Click("BitBtnConvert") && !listed.empty()) {
        // The run ends with a box saying why nothing was found: the last file's first feature
        // is of another product.
        program.AnswerBox("Warning", "The first feature of " + listed.back() +
                                         " belongs to the Topography layer.");
        tally.Check(main.Visible("BitBtnNewFile") &&
                        main.Text("LabelTranslationComplete") == "Error - no address objects found",
                    "Address run: " + main.Text("LabelTranslationComplete"));
      }
      NewFile(program);
      main.Press("RadioButtonTopo", true);

      // Two copies of one file merged into one layer set: its name is asked for (an unsafe
      // one refused), each feature is written once and the repeats are told.
      main.Press("CheckBoxMerge", true);
      if (main.Click("BitBtnSelectFiles")) program.AnswerFileDialog("\"a.gml\" \"b.gml\"");
      if (main.Click("BitBtnConvert")) {
        Form name = program.WaitForm(quarvel::shell::MergeNameForm());
        if (name.hwnd != nullptr) {
          Shoot(program, name, L"merge-name-dialog.bmp");
          name.CheckControls({});
          GUITHREADINFO focus{};
          focus.cbSize = sizeof focus;
          WaitFor(
              [&] {
                return GetGUIThreadInfo(GetWindowThreadProcessId(name.hwnd, nullptr), &focus) &&
                       focus.hwndFocus == name.Control("EditSetName");
              },
              5);
          tally.Check(focus.hwndFocus == name.Control("EditSetName"),
                      "the set name box has the focus when shown");
          name.SetText("EditSetName", "../delivery");
          name.Click("ButtonOK");
          HWND refusal = nullptr;
          WaitFor([&] { return (refusal = TopWindow(program.Id(), L"#32770", "")) != nullptr; },
                  10);
          tally.Check(refusal != nullptr && TextOf(refusal) == "Error", "unsafe set name refused");
          if (refusal != nullptr) PostMessageW(refusal, WM_COMMAND, IDOK, 0);
          WaitFor([&] { return !IsWindow(refusal) || !IsWindowVisible(refusal); }, 10);
          name.SetText("EditSetName", "delivery");
          name.Click("ButtonOK");
          program.AnswerBox("Information", "Duplicate features dropped: 2");
          // After New File the captions are the reset ones, with one space.
          tally.Check(main.Text("LabelPolys") == "Polygon objects created: 2",
                      "merged set: " + main.Text("LabelPolys"));
          tally.Check(
              std::filesystem::exists(std::filesystem::path(Wide(output)) / L"delivery_ta.mif"),
              "written: delivery_ta.mif");
        }
      }
      NewFile(program);

      // The set's name again, in other letters: a question with No as its default, and Enter
      // leaves the set as it was and starts nothing.
      const std::filesystem::path setFile =
          std::filesystem::path(Wide(output)) / L"delivery_ta.mid";
      const std::string setBefore = FileText(setFile);
      if (main.Click("BitBtnSelectFiles")) program.AnswerFileDialog("a.gml");
      if (main.Click("BitBtnConvert")) {
        Form name = program.WaitForm(quarvel::shell::MergeNameForm());
        if (name.hwnd != nullptr) {
          name.SetText("EditSetName", "DELIVERY");
          name.Click("ButtonOK");
          const std::string question =
              "The layer set DELIVERY already exists in " + FolderText(output) + ". Replace it?";
          if (HWND box = CheckedBox(program, "QUARVEL", question)) {
            tally.Check(BoxText(box) == question, "the question whole: " + BoxText(box));
            // A message box's default is the button that has the focus when it opens: Enter
            // presses that one (Wine keeps no default identifier for DM_GETDEFID to tell).
            HWND no = ChildById(box, IDNO);
            GUITHREADINFO gui{};
            gui.cbSize = sizeof gui;
            tally.Check(no != nullptr &&
                            GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &gui) &&
                            gui.hwndFocus == no,
                        "No is the question's default");
            PostMessageW(gui.hwndFocus, WM_KEYDOWN, VK_RETURN, 0);
            PostMessageW(gui.hwndFocus, WM_KEYUP, VK_RETURN, 0);
            CloseBox(program, box);
          }
          tally.Check(!setBefore.empty() && FileText(setFile) == setBefore,
                      "Enter (No) leaves the set as it was");
          tally.Check(main.Visible("BitBtnConvert") && main.Visible("LabelSelect") &&
                          main.Visible("GroupBoxOpenFile") && !main.Visible("LabelLoading") &&
                          !main.Visible("GroupBoxStats"),
                      "Enter (No) starts nothing");
        }
      }
      main.Press("CheckBoxMerge", false);

      // A long name: the warning, a refused unsafe name, then a short name; then Don't Change.
      for (const char* answer : {"short", ""}) {
        if (main.Click("BitBtnSelectFiles")) program.AnswerFileDialog(kLongName);
        if (!main.Click("BitBtnConvert")) break;
        program.AnswerBox("Warning",
                          "The filenames should be shortened to avoid import problems in "
                          "MapInfo. Click OK to fix this.");
        Form dialog = program.WaitForm(quarvel::shell::FixFilenameForm());
        if (dialog.hwnd == nullptr) break;
        if (*answer != '\0') {
          Shoot(program, dialog, L"filename-dialog.bmp");
          dialog.CheckControls({});
          dialog.SetText("EditNewFileName", "../escape");
          dialog.Click("ButtonUseNewFilename");
          program.AnswerBox("Error",
                            "The new filename cannot contain \"/\" or \"\\\": the files are "
                            "always created in the output directory.");
          tally.Check(IsWindowVisible(dialog.hwnd) != FALSE, "the dialog stays after a refusal");
          dialog.SetText("EditNewFileName", answer);
          dialog.Click("ButtonUseNewFilename");
        } else {
          dialog.Click("ButtonDontChange");
        }
        if (program.WaitRun()) {
          const std::string base =
              *answer != '\0' ? answer : std::string(kLongName, sizeof kLongName - 5);
          const std::filesystem::path written =
              std::filesystem::path(Wide(output)) / Wide(base + "_ta.mif");
          tally.Check(std::filesystem::exists(written), "written: " + base + "_ta.mif");
        }
        NewFile(program);
      }

      // A failed run: the list, the type and New File beside Convert are offered again; New
      // File, then a list put right, converts.
      std::ofstream("truncated.gml", std::ios::binary) << "<osgb:FeatureCollection>\r\n";
      if (main.Click("BitBtnSelectFiles")) program.AnswerFileDialog("truncated.gml");
      if (main.Click("BitBtnConvert")) {
        if (HWND box = CheckedBox(program, "Error", "Unable to continue processing GML file: ")) {
          PostMessageW(box, WM_COMMAND, IDOK, 0);
          CloseBox(program, box);
        }
        // The list and New File come back once the run has answered its last messages.
        WaitFor([&] { return main.Visible("BitBtnNewFile"); }, 10);
        program.Settle();
        RECT convert{};
        RECT newFile{};
        RECT overlap{};
        GetWindowRect(main.Control("BitBtnConvert"), &convert);
        GetWindowRect(main.Control("BitBtnNewFile"), &newFile);
        tally.Check(main.Visible("BitBtnNewFile") && main.Visible("BitBtnConvert") &&
                        IsWindowEnabled(main.Control("BitBtnConvert")) &&
                        !IntersectRect(&overlap, &convert, &newFile),
                    "after a failure New File beside Convert");
        tally.Check(main.Visible("GroupBoxOpenFile") && main.Visible("RadioButtonTopo") &&
                        !main.Visible("ProgressBarConvert"),
                    "after a failure the file group and the type shown");
        NewFile(program);
        tally.Check(main.Items("ListBoxGMLFiles").empty() && !main.Visible("BitBtnNewFile"),
                    "New File after a failure empties the list");
        if (main.Click("BitBtnSelectFiles")) program.AnswerFileDialog("a.gml");
        if (main.Click("BitBtnConvert") && program.WaitRun()) {
          tally.Check(
              main.Text("LabelTranslationComplete") == "Files closed - translation complete" &&
                  main.Text("LabelPolys") == "Polygon objects created: 2",
              "the list put right converts: " + main.Text("LabelPolys"));
        }
        NewFile(program);
      }

      // Convert with an empty list: the error box, and nothing else changes.
      if (main.Click("BitBtnConvert")) {
        program.AnswerBox("Error", "GML file(s) not selected!", IDOK, L"error-box.bmp");
        tally.Check(main.Visible("GroupBoxOpenFile") && main.Visible("BitBtnConvert") &&
                        !main.Visible("GroupBoxStats"),
                    "the window is as it was");
      }

      // A folder dropped from Explorer stands for the delivery files in it.
      const std::filesystem::path chunks = std::filesystem::path(Wide(here)) / L"działki";
      std::filesystem::create_directories(chunks, ignored);
      for (const wchar_t* name : {L"5436275-NS8082.gz", L"5436275-NS8080.gz", L"czytaj.txt"}) {
        std::ofstream(chunks / name) << "x";
      }
      tally.Check(TakesDrops(main.hwnd), "drops taken before a run");
      if (tally.Check(DropFiles(program.Process(), main.hwnd, {chunks.wstring()}), "drop posted")) {
        // A posted message comes after the sent one Settle waits for: wait for the list.
        WaitFor([&] { return main.Items("ListBoxGMLFiles").size() >= 2; }, 10);
        program.Settle();
        std::vector<std::string> dropped;
        for (const std::string& item : main.Items("ListBoxGMLFiles")) {
          const std::filesystem::path path(Wide(item));
          dropped.push_back(Utf8(path.parent_path().filename().wstring()) + "/" + FileNameOf(item));
        }
        tally.Check(dropped == std::vector<std::string>{"działki/5436275-NS8080.gz",
                                                        "działki/5436275-NS8082.gz"},
                    "the dropped folder's two chunks listed");
      }

      // Another folder with OK; closing stores it.
      ChooseFolder(program, "keep", "BitBtnOK");
      PostMessageW(main.hwnd, WM_CLOSE, 0, 0);
      tally.Check(program.Ended(10), "closes");
      tally.Check(FileText(settings) == "[Files]\r\nDefaultPath=" + here + "\\keep\r\n",
                  "closing stores the folder: " + FileText(settings));
    }
  }

  // The next start offers the stored folder; closing during a run stops it when confirmed.
  {
    Program program(tally, exe);
    if (argc > 2) program.screenshots = argv[2];
    Form& main = program.main;
    if (program.Start({"a.gml"})) {
      tally.Check(main.Text("EditOutputDirectory") == here + "\\keep",
                  "the stored folder at the next start: " + main.Text("EditOutputDirectory"));
      CloseDuringRun(program);
    }
  }
  if (!layoutOnly) UpdateShowsProgressAndStops(tally, exe, argc > 2 ? argv[2] : L"");

  std::printf("main window shown after %.2f s at %u DPI\n", startSeconds, GetDpiForSystem());
  std::printf("%d passed, %d failed\n", tally.passed, tally.failed);
  return tally.failed == 0 ? 0 : 1;
}
