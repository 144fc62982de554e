/*
 * Keeps one setting, the default output folder, in an INI file that other entries may share.
 * Reading and writing both go through ForEachLine, which hands each line to a callback together
 * with the section it stands in. IniValue picks the value out of the text, and WithIniValue
 * rebuilds the whole text around a new one, so unrelated lines and comments survive a save. Both
 * work on strings alone; only the SettingsFile methods, LocateSettingsFile and Writable touch the
 * disk.
 */
#include "shell_model/settings_file.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "input/native_path.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quarvel::shell {

namespace {

constexpr std::string_view kSection = "Files";
constexpr std::string_view kDefaultPathKey = "DefaultPath";

// Folds only A to Z ('A' + 32 is 'a'), so the result does not depend on the locale and bytes
// outside ASCII must match exactly.
bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The section a line opens, or nothing when it opens none.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = Trimmed(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  return Trimmed(line.substr(1, line.size() - 2));
}

// Splits at the first '=', so a value may hold more of them: "DefaultPath = a=b" yields "a=b".
// When the key does not match, value is left untouched.
bool IsKeyLine(std::string_view line, std::string_view key, std::string_view* value) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos || !SameAscii(Trimmed(line.substr(0, equals)), key)) {
    return false;
  }
  if (value != nullptr) *value = Trimmed(line.substr(equals + 1));
  return true;
}

// Calls visit(line, section) for every line of text, line without its end.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  std::string_view section;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The section changes before the visit, so a heading is visited as part of the section it
    // opens. Lines ahead of the first heading get an empty section.
    if (const auto opened = SectionOf(line)) section = *opened;
    visit(line, section);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
}

bool Writable(const std::filesystem::path& folder) {
#ifdef _WIN32
  // Windows' access test reads only the read-only attribute, not who may write: a folder
  // such as Program Files passes it. A file made and dropped at once tells the truth.
  const std::filesystem::path probe = folder / L"quarvel-settings-probe.tmp";
  // CREATE_NEW never overwrites a file already there, and FILE_FLAG_DELETE_ON_CLOSE removes the
  // probe with CloseHandle.
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
#else
  return access(folder.c_str(), W_OK) == 0;
#endif
}

}  // namespace

std::string LocateSettingsFile(const std::string& programPath,
                               const std::string& userConfigFolder) {
  std::error_code ignored;
  const std::filesystem::path program = std::filesystem::absolute(PathOf(programPath), ignored);
  std::filesystem::path beside = program;
  beside.replace_extension(".ini");
  // A settings file already beside the program wins even if its folder cannot be written to; the
  // user's folder serves only when neither condition holds.
  if (std::filesystem::exists(beside, ignored) ||
      (std::filesystem::is_directory(program.parent_path(), ignored) &&
       Writable(program.parent_path()))) {
    return Utf8Of(beside);
  }
  return Utf8Of(PathOf(userConfigFolder) / "quarvel.ini");
}

std::string IniValue(std::string_view text, std::string_view section, std::string_view key) {
  std::string found;
  bool done = false;
  ForEachLine(text, [&](std::string_view line, std::string_view current) {
    std::string_view value;
    if (!done && SameAscii(current, section) && IsKeyLine(line, key, &value)) {
      found = value;
      done = true;  // the first one counts, as for Windows' own reading
    }
  });
  return found;
}

// Given "[Files]", "A=1", "[Other]" and no key yet, the entry lands between "A=1" and "[Other]".
// Every line comes out ending in CRLF, whatever it had before.
std::string WithIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value) {
  // Appended piece by piece: GCC 12 warns falsely about "x" + std::string (its bug 105651).
  std::string entry(key);
  entry += '=';
  entry.append(value);
  std::string out;
  bool written = false;
  bool inSection = false;
  ForEachLine(text, [&](std::string_view line, std::string_view current) {
    const bool opensSection = SectionOf(line).has_value();
    // Leaving the section without the key: it goes at the section's end.
    if (opensSection && inSection && !written) {
      out += entry + "\r\n";
      written = true;
    }
    // Updated only after the check above, which needs to know whether the previous line was in the
    // section.
    inSection = SameAscii(current, section);
    if (inSection && !opensSection && IsKeyLine(line, key, nullptr)) {
      if (written) return;  // a later repeat would hide nothing; it goes
      out += entry + "\r\n";
      written = true;
      return;
    }
    out.append(line);
    out += "\r\n";
  });
  // Either the wanted section runs to the end of the text and takes the entry there, or a new
  // section is appended; empty text takes the second way.
  if (!written) {
    if (!inSection) {
      out += '[';
      out.append(section);
      out += "]\r\n";
    }
    out += entry + "\r\n";
  }
  return out;
}

std::string SettingsFile::ReadDefaultPath() const {
  std::ifstream in(PathOf(path_), std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return IniValue(text.str(), kSection, kDefaultPathKey);
}

bool SettingsFile::WriteDefaultPath(const std::string& folder) const {
  const std::filesystem::path path = PathOf(path_);
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::string text;
  // The old text must be read before the output stream opens, since trunc empties the file.
  if (std::ifstream in{path, std::ios::binary}) {
    std::ostringstream old;
    old << in.rdbuf();
    text = old.str();
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << WithIniValue(text, kSection, kDefaultPathKey, folder);
  // Closing flushes the buffer, so a write that fails only then still shows in the returned state,
  // as does a failed open.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace quarvel::shell
