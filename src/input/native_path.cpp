/*
 * Opens, reopens, tests, sizes, removes and renames files by UTF-8 name, with one set of functions
 * for Windows and one for other systems. On Windows a name is turned into UTF-16 by way of PathOf,
 * for the wide C runtime calls or std::filesystem; elsewhere its bytes go to the C library as they
 * stand. The functions share no state, so they can be called in whatever order. A query that fails
 * answers false or nothing, while a rename reports its failure.
 */
#include "input/native_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <cwchar>
#endif

namespace quarvel {

#ifdef _WIN32

namespace {

std::wstring WideOf(std::string_view text) {
  // A mode is ASCII; a path goes through std::filesystem's UTF-8 reading.
  return PathOf(text).wstring();
}

}  // namespace

std::FILE* OpenUtf8File(const std::string& utf8Path, const char* mode) {
  return _wfopen(WideOf(utf8Path).c_str(), WideOf(mode).c_str());
}

std::FILE* ReopenUtf8File(const std::string& utf8Path, const char* mode, std::FILE* file) {
  return _wfreopen(WideOf(utf8Path).c_str(), WideOf(mode).c_str(), file);
}

bool IsDirectoryAt(const std::string& utf8Path) {
  std::error_code ignored;
  return std::filesystem::is_directory(PathOf(utf8Path), ignored);
}

std::optional<std::uint64_t> RegularFileSizeAt(const std::string& utf8Path) {
  std::error_code unknown;
  const std::uintmax_t size = std::filesystem::file_size(PathOf(utf8Path), unknown);
  // On failure file_size returns the largest uintmax_t, so the error code decides and not the
  // value.
  if (unknown) return std::nullopt;
  return size;
}

void RemoveFile(const std::string& utf8Path) noexcept {
  std::error_code ignored;
  std::filesystem::remove(PathOf(utf8Path), ignored);
}

void RenameFile(const std::string& from, const std::string& to) {
  std::filesystem::rename(PathOf(from), PathOf(to));
}

void RenameFile(const std::string& from, const std::string& to, std::error_code& error) noexcept {
  std::filesystem::rename(PathOf(from), PathOf(to), error);
}

std::optional<std::uint64_t> RegularFileSize(std::FILE* file) {
  struct _stat64 status {};
  // The mask leaves the file type bits alone, so a pipe or a console gives nothing.
  if (_fstat64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

#else

std::FILE* OpenUtf8File(const std::string& utf8Path, const char* mode) {
  return std::fopen(utf8Path.c_str(), mode);
}

std::FILE* ReopenUtf8File(const std::string& utf8Path, const char* mode, std::FILE* file) {
  return std::freopen(utf8Path.c_str(), mode, file);
}

bool IsDirectoryAt(const std::string& utf8Path) {
  struct stat status {};
  return stat(utf8Path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::optional<std::uint64_t> RegularFileSizeAt(const std::string& utf8Path) {
  struct stat status {};
  if (stat(utf8Path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

void RemoveFile(const std::string& utf8Path) noexcept { (void)std::remove(utf8Path.c_str()); }

void RenameFile(const std::string& from, const std::string& to) {
  // The path objects are made on failure alone, for the exception; a rename that works allocates
  // none.
  std::error_code error;
  RenameFile(from, to, error);
  if (error)
    throw std::filesystem::filesystem_error("cannot rename", PathOf(from), PathOf(to), error);
}

void RenameFile(const std::string& from, const std::string& to, std::error_code& error) noexcept {
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    // errno is read straight after the failed call, before another call can change it.
    error.assign(errno, std::generic_category());
  } else {
    // A code left from an earlier call would otherwise read as a failure of this one.
    error.clear();
  }
}

std::optional<std::uint64_t> RegularFileSize(std::FILE* file) {
  struct stat status {};
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

#endif

}  // namespace quarvel
