// The main window's handlers: every click goes to the model, which decides; what is Windows'
// own (the file dialog, message boxes, the cursor, the splash picture) is done here.
// <windows.h> comes before the headers that build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <gdiplus.h>
#include <objidl.h>
#include <shellapi.h>
#include <shlwapi.h>
// clang-format on

#include "input/native_path.h"
#include "win32/forms.h"
#include "win32/resource.h"

namespace quarvel::win32 {

namespace {

constexpr UINT_PTR kSplashTimer = 1;
constexpr char kTooManyFiles[] =
    "Too many files were chosen at once. Choose fewer, or drop their folder on the window: it "
    "stands for every .gz, .gml and .xml file in it.";

// The splash picture is the PNG the Qt window shows, kept as a resource and decoded by GDI+.
HBITMAP LoadSplash(HINSTANCE instance) {
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(QUARVEL_SPLASH), RT_RCDATA);
  if (found == nullptr) return nullptr;
  const DWORD size = SizeofResource(instance, found);
  const void* bytes = LockResource(LoadResource(instance, found));
  if (bytes == nullptr) return nullptr;
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return nullptr;
  HBITMAP bitmap = nullptr;
  if (IStream* stream = SHCreateMemStream(static_cast<const BYTE*>(bytes), size)) {
    {
      Gdiplus::Bitmap picture(stream);
      picture.GetHBITMAP(Gdiplus::Color(192, 192, 192), &bitmap);
    }
    stream->Release();
  }
  Gdiplus::GdiplusShutdown(token);
  return bitmap;
}

// The paths of the files and folders dropped from Explorer; the drop is released.
std::vector<std::string> TakeDroppedPaths(HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    path.resize(DragQueryFileW(drop, i, path.data(), length + 1));
    paths.push_back(Utf8(path));
  }
  DragFinish(drop);
  return paths;
}

}  // namespace

MainForm::MainForm(HINSTANCE instance, shell::SettingsFile settings, std::string helpFile)
    : Win32Form(shell::MainForm(), instance),
      settings_(std::move(settings)),
      model_(*this, settings_, std::move(helpFile)),
      about_(instance),
      outputDir_(instance, *this, settings_),
      fixFilename_(instance, *this),
      mergeName_(instance) {}

MainForm::~MainForm() {
  if (splash_ != nullptr) DeleteObject(splash_);
  if (icon_ != nullptr) DestroyIcon(icon_);
}

void MainForm::Start(int showCommand, std::vector<std::string> files) {
  Create(nullptr);
  DragAcceptFiles(Handle(), model_.AcceptsDrops());
  about_.Create(Handle());
  outputDir_.Create(Handle());
  fixFilename_.Create(Handle());
  mergeName_.Create(Handle());
  ShowSplashPicture();
  model_.FormCreate();
  if (!files.empty()) model_.SetFileList(std::move(files));
  ShowWindow(Handle(), showCommand);
  model_.FormShow();
  SetTimer(Handle(), kSplashTimer, shell::kSplashMilliseconds, nullptr);
  UpdateWindow(Handle());
}

void MainForm::ShowSplashPicture() {
  splash_ = LoadSplash(instance_);
  HWND picture = Control("ImageSplash");
  if (splash_ != nullptr && picture != nullptr) {
    const LONG_PTR style = GetWindowLongPtrW(picture, GWL_STYLE);
    SetWindowLongPtrW(picture, GWL_STYLE, (style & ~SS_TYPEMASK) | SS_BITMAP);
    SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(splash_));
  }
  icon_ = static_cast<HICON>(LoadImageW(instance_, L"QUARVEL", IMAGE_ICON, 32, 32, 0));
  if (HWND about = about_.Control("ProgramIcon")) {
    SendMessageW(about, STM_SETICON, reinterpret_cast<WPARAM>(icon_), 0);
  }
}

void MainForm::OnCommand(std::string_view control, int notification) {
  if (notification != BN_CLICKED) return;
  if (control == "BitBtnSelectFiles") model_.BitBtnSelectFilesClick();
  if (control == "BitBtnDirectory") model_.BitBtnDirectoryClick();
  if (control == "BitBtnConvert") model_.BitBtnConvertClick();
  if (control == "BitBtnUpdate") model_.BitBtnUpdateClick();
  if (control == "BitBtnNewFile") model_.BitBtnNewFileClick();
  if (control == "BitBtnHelp") model_.BitBtnHelpClick();
  if (control == "BitBtnAbout") model_.BitBtnAboutClick();
  if (control == "BitBtnClose") SendMessageW(Handle(), WM_CLOSE, 0, 0);
}

void MainForm::OnClose() {
  if (model_.FormCloseQuery()) DestroyWindow(Handle());
}

bool MainForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_TIMER:
      if (wParam != kSplashTimer) return false;
      KillTimer(Handle(), kSplashTimer);
      model_.Timer1Timer();
      return true;
    case WM_SETCURSOR:
      if (!waitCursor_) return false;
      SetCursor(LoadCursorW(nullptr, IDC_WAIT));
      result = TRUE;
      return true;
    case WM_DROPFILES: {
      std::vector<std::string> paths = TakeDroppedPaths(reinterpret_cast<HDROP>(wParam));
      // A modal form or box over the window disables it; the drop is not for it then.
      if (IsWindowEnabled(Handle())) model_.FilesDropped(std::move(paths));
      result = 0;
      return true;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return true;
    default:
      break;
  }
  (void)lParam;
  return false;
}

void MainForm::SetVisible(std::string_view control, bool visible) {
  Win32Form::SetVisible(control, visible);
  // The shell shows that nothing can be dropped while the window refuses drops.
  if (control == "GroupBoxOpenFile") DragAcceptFiles(Handle(), model_.AcceptsDrops());
}

void MainForm::SetFormEnabled(bool enabled) { EnableWindow(Handle(), enabled ? TRUE : FALSE); }

void MainForm::SetFileItems(const std::vector<std::string>& files) {
  HWND list = Control("ListBoxGMLFiles");
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& file : files) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(file).c_str()));
  }
}

std::vector<std::string> MainForm::FileItems() const {
  HWND list = Control("ListBoxGMLFiles");
  std::vector<std::string> files;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
    item.resize(static_cast<std::size_t>(length));
    files.push_back(Utf8(item));
  }
  return files;
}

void MainForm::SetProgress(int value, int maximum) {
  HWND bar = Control("ProgressBarConvert");
  SendMessageW(bar, PBM_SETRANGE32, 0, maximum);
  SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(value), 0);
}

void MainForm::SetStatusText(const std::string& text) {
  SetText("StatusBar1", text);
  UpdateWindow(Control("StatusBar1"));
}

void MainForm::SetWaitCursor(bool wait) {
  waitCursor_ = wait;
  SetCursor(LoadCursorW(nullptr, wait ? IDC_WAIT : IDC_ARROW));
}

bool MainForm::AskYesNo(const std::string& text) {
  // The form is drawn as it stands before the box comes over it.
  UpdateWindow(Handle());
  return MessageBoxW(Handle(), Wide(text).c_str(), L"QUARVEL",
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

char MainForm::DecimalPoint() const {
  wchar_t point[8] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, point, 8) > 0 && point[0] > 0 &&
      point[0] < 128 && point[1] == L'\0') {
    return static_cast<char>(point[0]);
  }
  return '.';
}

void MainForm::CloseWindow() { SendMessageW(Handle(), WM_CLOSE, 0, 0); }

// Asks for existing files in the system's file dialog; buffer takes the answer: one full path,
// or the folder and then each name, each ended by a zero.
bool MainForm::AskOpenFiles(const wchar_t* title, const wchar_t* filter, const wchar_t* extension,
                            bool several, std::wstring& buffer, const wchar_t* folder) {
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = Handle();
  dialog.lpstrFilter = filter;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  dialog.lpstrTitle = title;
  dialog.lpstrDefExt = extension;
  dialog.lpstrInitialDir = folder;
  dialog.Flags = (several ? OFN_ALLOWMULTISELECT : 0) | OFN_EXPLORER | OFN_FILEMUSTEXIST |
                 OFN_HIDEREADONLY | OFN_ENABLESIZING;
  return GetOpenFileNameW(&dialog) != FALSE;
}

std::optional<std::vector<std::string>> MainForm::AskInputFiles() {
  // Room for some 50,000 chunk names: the dialog's report of the size it needs is two bytes
  // wide, so it cannot tell how much more than 64 K characters a larger choice would take.
  std::wstring buffer(1024 * 1024, L'\0');
  // Deliveries often come gzipped or named .xml; the converter reads them as they are.
  if (!AskOpenFiles(L"Open GML File",
                    L"GML files [*.gml;*.xml;*.gz]\0*.gml;*.xml;*.gz\0All Files [*.*]\0*.*\0",
                    L"gml", true, buffer)) {
    if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
      ShowBox(shell::BoxKind::Error, kTooManyFiles);
    }
    return std::nullopt;
  }
  // One file: its full path. Several: the folder, then each name, each ended by a zero.
  std::vector<std::wstring> parts;
  for (const wchar_t* part = buffer.c_str(); *part != L'\0'; part += wcslen(part) + 1) {
    parts.emplace_back(part);
  }
  std::vector<std::string> files;
  if (parts.size() == 1) {
    files.push_back(Utf8(parts[0]));
  } else {
    std::wstring folder = parts[0];
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    for (std::size_t i = 1; i < parts.size(); ++i) files.push_back(Utf8(folder + parts[i]));
  }
  return files;
}

std::optional<std::string> MainForm::AskLayerSetFile(const std::string& folder) {
  std::wstring buffer(32 * 1024, L'\0');
  const std::wstring start = Wide(folder);
  if (!AskOpenFiles(L"Update Layer Set", L"MapInfo layers [*.mif]\0*.mif\0All Files [*.*]\0*.*\0",
                    L"mif", false, buffer, start.empty() ? nullptr : start.c_str())) {
    return std::nullopt;
  }
  return Utf8(buffer.c_str());
}

void MainForm::ShowOutputDirForm() { outputDir_.ShowModal(); }

void MainForm::ShowFixFilenameForm() { fixFilename_.ShowModal(); }

std::optional<std::string> MainForm::ShowMergeNameForm() {
  if (!mergeName_.ShowModal()) return std::nullopt;
  return mergeName_.Text("EditSetName");
}

void MainForm::ShowAboutForm() { about_.ShowModal(); }

void MainForm::OpenHelp(const std::string& helpFile) {
  // The page opens in the user's browser; the old help engine is gone from Windows.
  const auto opened = reinterpret_cast<INT_PTR>(
      ShellExecuteW(Handle(), L"open", Wide(helpFile).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // Values up to 32 are failures: no browser, or none set to open web pages.
  if (opened <= 32) {
    ShowBox(shell::BoxKind::Warning,
            "No program to show the help page could be started. The help page is the file " +
                Utf8Of(PathOf(helpFile).make_preferred()) + "; open it in a web browser.");
  }
}

}  // namespace quarvel::win32
