// quarvel.exe: the desktop window for Windows, over the same model as the Qt window.
// <windows.h> comes before the headers that build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

#include <filesystem>

#include "input/native_path.h"
#include "win32/forms.h"

namespace {

std::string ProgramPath() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return quarvel::win32::Utf8(path);
}

std::string RoamingFolder() {
  PWSTR folder = nullptr;
  std::string found;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder))) {
    found = quarvel::win32::Utf8(folder);
  }
  CoTaskMemFree(folder);
  return found;
}

// Files named on the command line, as when a .gml file is opened with the program.
std::vector<std::string> FilesToList() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> files;
  for (int i = 1; i < count; ++i) {
    std::error_code ignored;
    files.push_back(
        quarvel::Utf8Of(std::filesystem::absolute(std::filesystem::path(arguments[i]), ignored)));
  }
  LocalFree(arguments);
  return files;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int showCommand) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS |
                                                     ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  if (!quarvel::win32::Win32Form::RegisterClasses(instance)) return 1;

  const std::string program = ProgramPath();
  const std::string folder = quarvel::Utf8Of(quarvel::PathOf(program).parent_path());
  quarvel::win32::MainForm form(
      instance,
      quarvel::shell::SettingsFile(quarvel::shell::LocateSettingsFile(program, RoamingFolder())),
      quarvel::shell::LocateHelpFile(folder));
  form.Start(showCommand, FilesToList());

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageW(GetAncestor(message.hwnd, GA_ROOT), &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return static_cast<int>(message.wParam);
}
