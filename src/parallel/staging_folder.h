// A run's staging folder in its output directory. A run holds a lock on a file inside its
// folder for as long as it lives, so a run killed part-way (power cut, kill -9) leaves a
// folder that nobody holds, and the next run into the same directory removes it; a live
// run's folder is never touched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quarvel {

// Staging folders are named this followed by decimal digits.
inline constexpr std::string_view kStagingPrefix = ".quarvel-batch-";

// True for a name that a staging folder of this program bears.
bool IsStagingFolderName(std::string_view name);

// Renames from over an existing file to, also where a rename does not replace one: how a
// staged output takes its place.
void MoveReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves every file of a file's staging folder into directory, replacing files of the same
// name. Throws std::filesystem::filesystem_error.
void MoveStagedOutputs(const std::string& stagingDir, const std::string& directory);

// text naming the files of stagingDir where the user will find them, in directory.
std::string Unstaged(std::string text, const std::string& stagingDir, const std::string& directory);

// The lock on a staging folder: a file inside it, held by one process at a time (an
// advisory lock on Linux, a file open without sharing on Windows). The system lets it go
// when its holder ends, however it ends.
class FolderLock {
 public:
  // A new lock file in folder, held; nothing when the file is there already or another
  // process took it first (taken is then set), or when the file system gives no lock.
  static std::optional<FolderLock> Create(const std::string& folder, bool& taken);
  // The folder's lock file, made if it is missing, held; nothing when a live run holds it.
  static std::optional<FolderLock> Take(const std::string& folder);

  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  // Removes the folder with everything in it, the lock file last, while still holding it.
  void RemoveFolder() noexcept;

 private:
  FolderLock(std::string folder, std::intptr_t handle)
      : folder_(std::move(folder)), handle_(handle) {}
  void Release(bool removeFile) noexcept;

  std::string folder_;
  std::intptr_t handle_;  // a file descriptor, or a Windows HANDLE; -1 for none
};

// A staging folder made and held by this run; removed when it goes out of scope.
class StagingFolder {
 public:
  // A new staging folder in directory, or nothing when none can be made there.
  static std::optional<StagingFolder> Create(const std::string& directory);

  StagingFolder(StagingFolder&&) noexcept = default;
  // Assigned over, a held folder would be let go without being removed.
  StagingFolder& operator=(StagingFolder&&) = delete;
  ~StagingFolder();

  const std::string& Path() const { return path_; }

 private:
  StagingFolder(std::string path, std::optional<FolderLock> lock)
      : path_(std::move(path)), lock_(std::move(lock)) {}

  std::string path_;
  std::optional<FolderLock> lock_;  // none where the file system gives no lock
};

// Removes the staging folders in directory that runs which ended without removing them left
// behind; those of live runs stay.
void RemoveAbandonedStagingFolders(const std::string& directory) noexcept;

}  // namespace quarvel
