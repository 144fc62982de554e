// Checks what quarvel-cli.exe shows in a console window: a console of its own is made, the
// program runs with that console's screen as its standard output and error, and the
// characters on the screen are read back as a user would see them.
//
//   quarvel-console-check QUARVEL_CLI_EXE
//
// Run in a folder holding Café-Łódź.gml (any Topography delivery). Prints every failed step
// and "N passed, N failed"; exit status 1 on any failure.
// clang-format off
#include <windows.h>
// clang-format on

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr SHORT kColumns = 200;
constexpr SHORT kRows = 60;

struct Tally {
  int passed = 0;
  int failed = 0;

  void Check(bool ok, const char* what) {
    if (ok) {
      ++passed;
      return;
    }
    ++failed;
    std::printf("FAIL %s\n", what);
  }
};

// A fresh screen of the console, which the program started next writes to.
HANDLE NewScreen() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE screen =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inherit, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (screen != INVALID_HANDLE_VALUE) SetConsoleScreenBufferSize(screen, {kColumns, kRows});
  return screen;
}

// Runs the program with its output on screen; its exit status, or -1 when it did not start.
int RunOnScreen(const std::wstring& program, const std::wstring& arguments, HANDLE screen) {
  std::wstring line = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = screen;
  start.hStdError = screen;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &start, &process)) {
    return -1;
  }
  WaitForSingleObject(process.hProcess, 60000);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

// The screen's rows, spaces at their ends left off.
std::vector<std::wstring> ScreenRows(HANDLE screen) {
  std::vector<std::wstring> rows;
  for (SHORT y = 0; y < kRows; ++y) {
    std::wstring row(kColumns, L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, row.data(), kColumns, {0, y}, &read);
    row.resize(read);
    row.erase(row.find_last_not_of(L' ') + 1);
    rows.push_back(row);
  }
  return rows;
}

bool AnyRowHas(const std::vector<std::wstring>& rows, const std::wstring& text) {
  for (const std::wstring& row : rows) {
    if (row.find(text) != std::wstring::npos) return true;
  }
  return false;
}

bool AnyRowBeginsWith(const std::vector<std::wstring>& rows, const std::wstring& text) {
  for (const std::wstring& row : rows) {
    if (row.rfind(text, 0) == 0) return true;
  }
  return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::printf("usage: quarvel-console-check QUARVEL_CLI_EXE\n");
    return 2;
  }
  const std::wstring cli = argv[1];
  Tally tally;
  // Started from a shell without a console window: one of its own, shared with the program.
  FreeConsole();
  tally.Check(AllocConsole() != 0, "a console is made");

  // A name beyond any code page in an error message.
  HANDLE screen = NewScreen();
  tally.Check(screen != INVALID_HANDLE_VALUE, "a console screen is made");
  tally.Check(RunOnScreen(cli, L"--product topo Missing-Café-Łódź.gml", screen) == 1,
              "the missing file fails the run");
  std::vector<std::wstring> rows = ScreenRows(screen);
  tally.Check(AnyRowHas(rows, L"Unable to continue processing GML file: Missing-Café-Łódź.gml"),
              "the console shows the missing file's name as it is");
  CloseHandle(screen);

  // A conversion draws its progress line and clears it without escape sequences.
  screen = NewScreen();
  tally.Check(RunOnScreen(cli, L"--product topo --output-dir . Café-Łódź.gml", screen) == 0,
              "Café-Łódź.gml is converted");
  rows = ScreenRows(screen);
  tally.Check(AnyRowBeginsWith(rows, L"Number of lines read: "), "the statistics are shown");
  tally.Check(!AnyRowHas(rows, L"[K") && !AnyRowHas(rows, L"\x1b") &&
                  !AnyRowHas(rows, L"Translation progress:"),
              "no progress line and no escape sequence is left on the screen");
  CloseHandle(screen);

  // Usage errors are worded and hold no control characters.
  screen = NewScreen();
  RunOnScreen(cli, L"--jobs 0 Café-Łódź.gml", screen);
  rows = ScreenRows(screen);
  tally.Check(AnyRowHas(rows, L"--jobs: must be 1 or more"), "--jobs 0 is worded");
  bool printable = true;
  for (const std::wstring& row : rows) {
    for (wchar_t c : row) printable = printable && c >= L' ';
  }
  tally.Check(printable, "the usage error shows no control characters");
  CloseHandle(screen);

  std::printf("%d passed, %d failed\n", tally.passed, tally.failed);
  return tally.failed == 0 ? 0 : 1;
}
