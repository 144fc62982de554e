// Checks quarvel.exe from outside, as a user would see it: starts it with a file to list,
// finds its main window and every control of the main form's table by control identifier,
// compares captions, visibility and places, converts the file, reads the statistics, tries
// New File and the empty-list error box, closes the window and reads the stored folder.
//
//   quarvel-window-check QUARVEL_EXE INPUT_GML OUTPUT_FOLDER [SCREENSHOT_BMP]
//
// Prints every failed step, a timing line and "N passed, N failed"; exit status 1 on any
// failure.
// clang-format off
#include <windows.h>
// clang-format on

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell_model/form_tables.h"

namespace {

using quarvel::shell::ControlKind;
using quarvel::shell::ControlSpec;
constexpr int kFirstControlId = 1000;  // as the window numbers its controls

int passed = 0;
int failed = 0;

std::string Utf8(const std::wstring& wide) {
  std::string utf8(wide.size() * 4 + 1, '\0');
  utf8.resize(static_cast<std::size_t>(
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                          static_cast<int>(utf8.size()), nullptr, nullptr)));
  return utf8;
}

void Check(bool ok, const std::string& what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAIL %s\n", what.c_str());
    std::fflush(stdout);
  }
}

std::string TextOf(HWND window) {
  std::wstring text(512, L'\0');
  const LRESULT length =
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return Utf8(text);
}

std::string ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return Utf8(name);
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

struct Window {
  HWND form = nullptr;
  DWORD process = 0;

  HWND Control(std::string_view name) const {
    const auto& controls = quarvel::shell::MainForm().controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
      if (controls[i].name == name) {
        // Controls inside panels and group boxes are children of those.
        const int id = kFirstControlId + static_cast<int>(i);
        std::pair<int, HWND> wanted{id, nullptr};
        EnumChildWindows(
            form,
            [](HWND child, LPARAM data) -> BOOL {
              auto* search = reinterpret_cast<std::pair<int, HWND>*>(data);
              if (GetDlgCtrlID(child) != search->first) return TRUE;
              search->second = child;
              return FALSE;
            },
            reinterpret_cast<LPARAM>(&wanted));
        return wanted.second;
      }
    }
    return nullptr;
  }
  std::string Text(std::string_view name) const { return TextOf(Control(name)); }
  bool Visible(std::string_view name) const { return IsWindowVisible(Control(name)) != FALSE; }

  // A click as the user makes one: refused for a control hidden or disabled.
  bool Click(std::string_view name) const {
    HWND button = Control(name);
    if (button == nullptr || !IsWindowVisible(button) || !IsWindowEnabled(button)) {
      Check(false, "click " + std::string(name) + ": hidden, disabled or missing");
      return false;
    }
    PostMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    return true;
  }

  // A message box of the program, if one shows.
  HWND Box() const {
    std::pair<DWORD, HWND> search{process, nullptr};
    EnumWindows(
        [](HWND top, LPARAM data) -> BOOL {
          auto* wanted = reinterpret_cast<std::pair<DWORD, HWND>*>(data);
          DWORD owner = 0;
          GetWindowThreadProcessId(top, &owner);
          if (owner != wanted->first || !IsWindowVisible(top)) return TRUE;
          wchar_t name[16] = {};
          GetClassNameW(top, name, 16);
          if (std::wstring(name) != L"#32770") return TRUE;
          wanted->second = top;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.second;
  }
};

// The text of a message box: its static control showing the message.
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

// The client area of window as a 24-bit BMP file.
void SaveScreenshot(HWND window, const std::wstring& path) {
  RECT client;
  GetClientRect(window, &client);
  const int width = client.right;
  const int height = client.bottom;
  HDC source = GetDC(window);
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
  GdiFlush();
  const DWORD stride = static_cast<DWORD>((width * 3 + 3) & ~3);
  const DWORD size = stride * static_cast<DWORD>(height);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + size;
  std::ofstream out(path.c_str(), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  out.write(static_cast<const char*>(bits), size);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, source);
}

// Every control of the table: there, of its kind, captioned, shown or hidden, and placed as
// the table says at the window's DPI.
void CheckControls(const Window& window) {
  const UINT dpi = GetDpiForWindow(window.form);
  const auto scale = [&](int pixels) { return MulDiv(pixels, static_cast<int>(dpi), 96); };
  RECT client;
  GetClientRect(window.form, &client);
  Check(client.right == scale(540) && client.bottom == scale(322),
        "client area " + std::to_string(client.right) + "x" + std::to_string(client.bottom));
  Check(TextOf(window.form) == "QUARVEL", "window caption");
  for (const ControlSpec& spec : quarvel::shell::MainForm().controls) {
    const std::string name(spec.name);
    HWND control = window.Control(spec.name);
    if (control == nullptr) {
      Check(false, name + " missing");
      continue;
    }
    const std::string kind = ClassOf(control);
    const bool captioned = spec.kind == ControlKind::Label || spec.kind == ControlKind::Button ||
                           spec.kind == ControlKind::CheckBox ||
                           spec.kind == ControlKind::RadioButton ||
                           spec.kind == ControlKind::GroupBox;
    // LabelSelect shows once the splash is over, PanelSplash is gone by then.
    bool shown = !spec.Has(quarvel::shell::kHidden);
    if (name == "LabelSelect") shown = true;
    if (name == "PanelSplash") shown = false;
    if (captioned) Check(TextOf(control) == spec.caption, name + " caption: " + TextOf(control));
    const bool parentShown = IsWindowVisible(GetParent(control)) != FALSE;
    if (parentShown) {
      Check((IsWindowVisible(control) != FALSE) == shown, name + " visibility");
    }
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    const quarvel::shell::Rect& r = spec.rect;
    Check(place.left == scale(r.left) && place.top == scale(r.top) &&
              place.right - place.left == scale(r.width) &&
              place.bottom - place.top == scale(r.height),
          name + " at " + std::to_string(place.left) + "," + std::to_string(place.top) + " " +
              std::to_string(place.right - place.left) + "x" +
              std::to_string(place.bottom - place.top) + " (" + kind + ")");
  }
  Check(SendMessageW(window.Control("RadioButtonTopo"), BM_GETCHECK, 0, 0) == BST_CHECKED,
        "Topo selected at start");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: quarvel-window-check QUARVEL_EXE INPUT_GML OUTPUT_FOLDER "
                 "[SCREENSHOT_BMP]\n");
    return 2;
  }
  const std::wstring exe = argv[1];
  const std::wstring input = argv[2];
  const std::wstring output = argv[3];

  const auto started = std::chrono::steady_clock::now();
  std::wstring command = L"\"" + exe + L"\" \"" + input + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::printf("FAIL cannot start %s\n0 passed, 1 failed\n", Utf8(exe).c_str());
    return 1;
  }
  Window window;
  window.process = process.dwProcessId;
  const bool appeared = WaitFor(
      [&] {
        window.form = FindWindowW(L"QuarvelForm", L"QUARVEL");
        return window.form != nullptr && IsWindowVisible(window.form);
      },
      60);
  Check(appeared, "main window shown");
  if (!appeared) {
    TerminateProcess(process.hProcess, 1);
    std::printf("%d passed, %d failed\n", passed, failed);
    return 1;
  }
  const double startSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  Check(!IsWindowEnabled(window.form) && window.Visible("PanelSplash"),
        "disabled behind the splash");
  Check(WaitFor([&] { return IsWindowEnabled(window.form) != FALSE; }, 10),
        "enabled after the splash");
  CheckControls(window);

  // The file named on the command line is listed.
  HWND list = window.Control("ListBoxGMLFiles");
  Check(SendMessageW(list, LB_GETCOUNT, 0, 0) == 1, "the file given is listed");

  // A conversion with the departed members list, into the folder given.
  SendMessageW(window.Control("EditOutputDirectory"), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(output.c_str()));
  SendMessageW(window.Control("CheckBoxDepartedMembers"), BM_SETCHECK, BST_CHECKED, 0);
  if (window.Click("BitBtnConvert")) {
    HWND box = nullptr;
    const bool done = WaitFor(
        [&] {
          box = window.Box();
          return box != nullptr || window.Visible("BitBtnNewFile");
        },
        60);
    Check(done && box == nullptr,
          "conversion ends with its statistics" + (box ? ": box " + BoxText(box) : ""));
    if (box != nullptr) PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  const std::pair<const char*, const char*> statistics[] = {
      {"LabelTranslationComplete", "Files closed - translation complete"},
      {"LabelNumOfLinesRead", "Number of lines read: 69"},
      {"LabelPolys", "Polygon objects created:  2"},
      {"LabelCartoSymbols", "Cartographic symbols created:  0"},
      {"LabelTotalDMs", "Departed members listed:  1"},
  };
  for (const auto& [label, text] : statistics) {
    Check(window.Text(label) == text && window.Visible(label),
          std::string(label) + ": " + window.Text(label));
  }
  Check(!window.Visible("BitBtnConvert") && !window.Visible("GroupBoxOpenFile") &&
            window.Visible("GroupBoxStats"),
        "Convert and the file group hidden, statistics shown");
  if (argc > 4) SaveScreenshot(window.form, argv[4]);

  // New File keeps the folder and the box, empties the list and the statistics.
  if (window.Click("BitBtnNewFile")) {
    Check(WaitFor([&] { return window.Visible("BitBtnConvert"); }, 10), "New File shows Convert");
    Check(SendMessageW(list, LB_GETCOUNT, 0, 0) == 0, "New File empties the list");
    Check(window.Text("LabelPolys") == "Polygon objects created: ", "statistics reset");
    Check(TextOf(window.Control("EditOutputDirectory")) == Utf8(output), "folder kept");
  }

  // Convert with an empty list: the error box, and nothing else changes.
  if (window.Click("BitBtnConvert")) {
    HWND box = nullptr;
    Check(WaitFor([&] { return (box = window.Box()) != nullptr; }, 10), "empty list: a box");
    if (box != nullptr) {
      Check(BoxText(box) == "GML file(s) not selected!" && TextOf(box) == "Error",
            "empty list box: " + TextOf(box) + ": " + BoxText(box));
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      Check(WaitFor([&] { return window.Box() == nullptr; }, 10), "the box closes with OK");
    }
    Check(window.Visible("GroupBoxOpenFile") && window.Visible("BitBtnConvert"),
          "the window is as it was");
  }

  // Closing stores the output folder beside the program.
  PostMessageW(window.form, WM_CLOSE, 0, 0);
  const bool closed = WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0;
  Check(closed, "closes");
  if (!closed) TerminateProcess(process.hProcess, 1);
  std::wstring settings = exe.substr(0, exe.size() - 4) + L".ini";
  std::ifstream stored(settings.c_str(), std::ios::binary);
  std::stringstream text;
  text << stored.rdbuf();
  Check(text.str() == "[Files]\r\nDefaultPath=" + Utf8(output) + "\r\n",
        "settings file: " + text.str());
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  std::printf("main window shown after %.2f s\n", startSeconds);
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
