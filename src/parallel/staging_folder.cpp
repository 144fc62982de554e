#include "parallel/staging_folder.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

#include "engine/output_paths.h"
#include "input/native_path.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quarvel {

namespace {

namespace fs = std::filesystem;

// The file a run holds inside its folder; the folder's own entries are numbers.
constexpr std::string_view kLockName = "lock";
constexpr std::intptr_t kNoHandle = -1;
constexpr int kNameAttempts = 16;

std::string LockPath(const std::string& folder) {
  return DirectoryPrefix(folder) + std::string(kLockName);
}

enum class LockOpening { CreateNew, OpenOrCreate };

#ifdef _WIN32

// Opened without sharing: no other process can open the file while this one lives, and the
// system deletes it once closed, also when the holder is killed.
std::intptr_t HoldLockFile(const std::string& path, LockOpening opening) {
  const HANDLE handle =
      ::CreateFileW(PathOf(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                    opening == LockOpening::CreateNew ? CREATE_NEW : OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return kNoHandle;
  return reinterpret_cast<std::intptr_t>(handle);
}

// Whether the lock just refused was another process's (or its file gone with its folder),
// rather than a lock the file system cannot give.
bool LockWasTaken() {
  switch (::GetLastError()) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_SHARING_VIOLATION:
    case ERROR_ACCESS_DENIED:  // deleted while open, and not yet gone
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return true;
    default:
      return false;
  }
}

void ReleaseLockFile(std::intptr_t handle, const std::string& /*path*/, bool /*remove*/) {
  ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}

#else

bool SameFile(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// An advisory lock, which the system lets go with the last descriptor of its holder. The
// file may be taken from under the lock by a sweeper that held it just before (it removes
// the file while holding it): then the lock holds nothing.
std::intptr_t HoldLockFile(const std::string& path, LockOpening opening) {
  int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
  if (opening == LockOpening::CreateNew) flags |= O_EXCL;
  const int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) return kNoHandle;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int refusal = errno;
    ::close(fd);
    errno = refusal;
    return kNoHandle;
  }
  if (!SameFile(fd, path)) {
    ::close(fd);
    errno = ENOENT;
    return kNoHandle;
  }
  return fd;
}

// Whether the lock just refused was another process's (or its file gone with its folder),
// rather than a lock the file system cannot give.
bool LockWasTaken() { return errno == EEXIST || errno == EWOULDBLOCK || errno == ENOENT; }

void ReleaseLockFile(std::intptr_t handle, const std::string& path, bool remove) {
  if (remove) ::unlink(path.c_str());
  ::close(static_cast<int>(handle));
}

#endif

}  // namespace

void MoveReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (!error) return;
  std::error_code ignored;
  if (!std::filesystem::exists(to, ignored)) {
    throw std::filesystem::filesystem_error("cannot move", from, to, error);
  }
  std::filesystem::remove(to);
  std::filesystem::rename(from, to);
}

void MoveStagedOutputs(const std::string& stagingDir, const std::string& directory) {
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator(PathOf(stagingDir))) {
    MoveReplacing(entry.path(),
                  PathOf(DirectoryPrefix(directory) + Utf8Of(entry.path().filename())));
  }
}

std::string Unstaged(std::string text, const std::string& stagingDir,
                     const std::string& directory) {
  if (stagingDir.empty()) return text;
  const std::string from = DirectoryPrefix(stagingDir);
  const std::string to = DirectoryPrefix(directory);
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

bool IsStagingFolderName(std::string_view name) {
  if (!name.starts_with(kStagingPrefix)) return false;
  const std::string_view number = name.substr(kStagingPrefix.size());
  // The largest number a run appends has ten digits.
  return !number.empty() && number.size() <= 10 &&
         std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<FolderLock> FolderLock::Create(const std::string& folder, bool& taken) {
  const std::intptr_t handle = HoldLockFile(LockPath(folder), LockOpening::CreateNew);
  taken = handle == kNoHandle && LockWasTaken();
  if (handle == kNoHandle) return std::nullopt;
  return FolderLock(folder, handle);
}

std::optional<FolderLock> FolderLock::Take(const std::string& folder) {
  const std::intptr_t handle = HoldLockFile(LockPath(folder), LockOpening::OpenOrCreate);
  if (handle == kNoHandle) return std::nullopt;
  return FolderLock(folder, handle);
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : folder_(std::move(other.folder_)), handle_(std::exchange(other.handle_, kNoHandle)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    Release(false);
    folder_ = std::move(other.folder_);
    handle_ = std::exchange(other.handle_, kNoHandle);
  }
  return *this;
}

FolderLock::~FolderLock() { Release(false); }

void FolderLock::Release(bool removeFile) noexcept {
  if (handle_ == kNoHandle) return;
  ReleaseLockFile(handle_, LockPath(folder_), removeFile);
  handle_ = kNoHandle;
}

// The lock file goes last and the folder only when empty: a run that made the folder and
// takes its lock just after this one lets it go keeps what it has put there.
void FolderLock::RemoveFolder() noexcept {
  if (handle_ == kNoHandle) return;
  std::error_code ignored;
  const fs::path folder = PathOf(folder_);
  for (fs::directory_iterator entry(folder, ignored), end; !ignored && entry != end;
       entry.increment(ignored)) {
    if (entry->path().filename() == fs::path(kLockName)) continue;
    std::error_code notRemoved;
    fs::remove_all(entry->path(), notRemoved);
  }
  Release(true);
  fs::remove(folder, ignored);
}

std::optional<StagingFolder> StagingFolder::Create(const std::string& directory) {
  std::random_device random;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string path =
        DirectoryPrefix(directory) + std::string(kStagingPrefix) + std::to_string(random());
    std::error_code error;
    if (!fs::create_directory(PathOf(path), error)) {
      if (error) return std::nullopt;
      continue;
    }
    bool taken = false;
    std::optional<FolderLock> lock = FolderLock::Create(path, taken);
    if (lock) return StagingFolder(path, std::move(*lock));
    // A file system without locks: the folder is used unheld, as no sweep can take it either.
    if (!taken) return StagingFolder(path, std::nullopt);
    // Otherwise a sweeping run took it in the moment between, and removes it.
  }
  return std::nullopt;
}

StagingFolder::~StagingFolder() {
  if (lock_) {
    lock_->RemoveFolder();
  } else if (!path_.empty()) {
    std::error_code ignored;
    fs::remove_all(PathOf(path_), ignored);
  }
}

void RemoveAbandonedStagingFolders(const std::string& directory) noexcept {
  // Gathered first: the directory is not changed under its own listing.
  std::vector<std::string> folders;
  std::error_code error;
  for (fs::directory_iterator entry(PathOf(directory), error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code notFolder;
    if (IsStagingFolderName(Utf8Of(entry->path().filename())) &&
        fs::is_directory(entry->symlink_status(notFolder))) {
      folders.push_back(Utf8Of(entry->path()));
    }
  }
  for (const std::string& folder : folders) {
    std::optional<FolderLock> lock = FolderLock::Take(folder);
    if (lock) lock->RemoveFolder();
  }
}

}  // namespace quarvel
