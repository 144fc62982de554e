// The output folder dialog. Its folder list is the classic one: the open folder's path, one
// folder a line from the drive down, then the folders in it; a double click opens a line, and
// the line highlighted is the folder the buttons take.
// <windows.h> comes before the headers that build on it.
// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "input/native_path.h"
#include "win32/forms.h"

namespace quarvel::win32 {

namespace {

// Where the list opens the first time, when no output folder is set: the user's documents,
// not the program's folder.
std::string DocumentsFolder() {
  PWSTR folder = nullptr;
  std::string found;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &folder))) {
    found = Utf8(folder);
  }
  CoTaskMemFree(folder);
  return found;
}

LRESULT AddLine(HWND list, const std::string& text) {
  return SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

}  // namespace

OutputDirForm::OutputDirForm(HINSTANCE instance, shell::FormView& main,
                             const shell::SettingsFile& settings)
    : Win32Form(shell::OutputDirForm(), instance), model_(*this, main, settings) {}

void OutputDirForm::FillDrives() {
  HWND drives = Control("DriveComboBox1");
  SendMessageW(drives, CB_RESETCONTENT, 0, 0);
  wchar_t names[512] = {};
  GetLogicalDriveStringsW(511, names);
  for (const wchar_t* drive = names; *drive != L'\0'; drive += wcslen(drive) + 1) {
    SendMessageW(drives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(drive));
  }
}

bool OutputDirForm::OpenDirectory(const std::string& path) {
  namespace fs = std::filesystem;
  const std::string folder = shell::NearestExistingFolder(path);
  if (folder.empty()) return false;
  currentDirectory_ = shell::NativeSeparators(folder);

  HWND list = Control("DirectoryListBox1");
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  listed_.clear();
  // The drive (or root) first, then one folder a line down to the open one.
  const fs::path full = PathOf(folder);
  fs::path step = full.root_path();
  AddLine(list, shell::NativeSeparators(Utf8Of(step)));
  listed_.push_back(Utf8Of(step));
  std::string indent = "  ";
  for (const fs::path& part : full.relative_path()) {
    if (part.empty()) continue;
    step /= part;
    AddLine(list, indent + Utf8Of(part));
    listed_.push_back(Utf8Of(step));
    indent += "  ";
  }
  const LRESULT open = static_cast<LRESULT>(listed_.size()) - 1;
  std::vector<fs::path> inside;
  std::error_code error;
  for (fs::directory_iterator entry(PathOf(folder), error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->is_directory(error)) inside.push_back(entry->path());
  }
  std::sort(inside.begin(), inside.end());
  for (const fs::path& sub : inside) {
    AddLine(list, indent + Utf8Of(sub.filename()));
    listed_.push_back(Utf8Of(sub));
  }
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(open), 0);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);

  HWND drives = Control("DriveComboBox1");
  const std::wstring root = PathOf(folder).root_path().wstring();
  const LRESULT drive = SendMessageW(drives, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(root.c_str()));
  if (drive != CB_ERR) SendMessageW(drives, CB_SETCURSEL, static_cast<WPARAM>(drive), 0);
  return true;
}

void OutputDirForm::OnShow() {
  FillDrives();
  const std::string folder = model_.FolderToOpen(currentDirectory_, DocumentsFolder());
  if (!folder.empty()) OpenDirectory(folder);
}

std::string OutputDirForm::HighlightedFolder() const {
  const LRESULT line = SendMessageW(Control("DirectoryListBox1"), LB_GETCURSEL, 0, 0);
  if (line < 0 || static_cast<std::size_t>(line) >= listed_.size()) return currentDirectory_;
  return shell::NativeSeparators(listed_[static_cast<std::size_t>(line)]);
}

void OutputDirForm::OnCommand(std::string_view control, int notification) {
  if (control == "DirectoryListBox1" && notification == LBN_DBLCLK) {
    const LRESULT line = SendMessageW(Control("DirectoryListBox1"), LB_GETCURSEL, 0, 0);
    if (line >= 0 && static_cast<std::size_t>(line) < listed_.size()) {
      OpenDirectory(listed_[static_cast<std::size_t>(line)]);
    }
  } else if (control == "DriveComboBox1" && notification == CBN_SELCHANGE) {
    HWND drives = Control("DriveComboBox1");
    const LRESULT chosen = SendMessageW(drives, CB_GETCURSEL, 0, 0);
    wchar_t drive[16] = {};
    if (chosen == CB_ERR ||
        SendMessageW(drives, CB_GETLBTEXTLEN, static_cast<WPARAM>(chosen), 0) >= 16) {
      return;
    }
    SendMessageW(drives, CB_GETLBTEXT, static_cast<WPARAM>(chosen),
                 reinterpret_cast<LPARAM>(drive));
    // A drive that cannot be read (no medium) leaves the list where it was.
    std::error_code error;
    std::filesystem::directory_iterator probe(std::filesystem::path(drive), error);
    if (!error) OpenDirectory(Utf8(drive));
  } else if (control == "BitBtnOK" && notification == BN_CLICKED) {
    model_.OkClick(HighlightedFolder());
  } else if (control == "BitBtnDefault" && notification == BN_CLICKED) {
    model_.DefaultClick(HighlightedFolder());
  }
}

}  // namespace quarvel::win32
