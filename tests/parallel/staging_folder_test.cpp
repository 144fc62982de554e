// Staging folders: what a sweep removes (the folders that killed runs of this program left)
// and what it must leave (live runs' folders, and every name that is not surely its own).
#include "parallel/staging_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_host.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

// A folder as a run leaves it when killed: a converted file's staged outputs in a slot.
void LeaveStagedOutputs(const fs::path& folder) {
  fs::create_directories(folder / "0");
  WriteFile(folder / "0" / "a_ta.mif", "staged");
  WriteFile(folder / "0" / "a_ta.mid", "staged");
}

TEST(StagingFolderTest, TellsItsOwnNamesFromOthers) {
  struct Case {
    std::string name;
    bool own;
  };
  const std::vector<Case> cases = {
      {".quarvel-batch-0", true},
      {".quarvel-batch-4294967295", true},
      {".quarvel-batch-", false},
      {".quarvel-batch-12a", false},
      {".quarvel-batch--1", false},
      {".quarvel-batch-12345678901", false},  // more digits than a run appends
      {"quarvel-batch-1", false},
      {".Quarvel-batch-1", false},
      {".quarvel-batch-1.part", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsStagingFolderName(c.name), c.own) << c.name;
}

TEST(StagingFolderTest, SweepRemovesAbandonedFoldersWithOrWithoutTheirLockFile) {
  TempDir out;
  // Killed after taking its lock (the lock file stays, held by nobody), and killed between
  // making the folder and making its lock file.
  LeaveStagedOutputs(out / ".quarvel-batch-17");
  WriteFile(out / ".quarvel-batch-17" / "lock", "");
  LeaveStagedOutputs(out / ".quarvel-batch-18");
  fs::create_directory(out / ".quarvel-batch-19");
  WriteFile(out / "a_ta.mif", "layer");

  RemoveAbandonedStagingFolders(out.path().string());

  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(out.path())) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"a_ta.mif"});
}

TEST(StagingFolderTest, SweepLeavesWhatIsNotSurelyAStagingFolderOfItsOwn) {
  TempDir out;
  TempDir elsewhere;
  WriteFile(elsewhere / "keep.txt", "keep");
  const std::vector<std::string> files = {
      ".quarvel-batch-5",  // a file, not a folder
      "set_ta.mif.part",   // a merge's unfinished set: a live merge may be writing it
      "set~changes_ta.mif", "set.commit", "notes.part"};
  for (const std::string& name : files) WriteFile(out / name, name);
  // Near misses of the name a run gives its folder.
  const std::vector<std::string> folders = {".quarvel-batch-", ".quarvel-batch-9x",
                                            "quarvel-batch-9"};
  for (const std::string& name : folders) LeaveStagedOutputs(out / name);
  fs::create_directory_symlink(elsewhere.path(), out / ".quarvel-batch-6");

  RemoveAbandonedStagingFolders(out.path().string());

  for (const std::string& name : files) EXPECT_EQ(ReadFile(out / name), name);
  for (const std::string& name : folders) {
    EXPECT_EQ(ReadFile(out / name / "0" / "a_ta.mif"), "staged") << name;
  }
  EXPECT_TRUE(fs::is_symlink(out / ".quarvel-batch-6"));
  EXPECT_EQ(ReadFile(elsewhere / "keep.txt"), "keep");
}

TEST(StagingFolderTest, AHeldFolderOutlivesSweepsAndGoesWithItsRun) {
  TempDir out;
  std::string path;
  {
    std::optional<StagingFolder> staging = StagingFolder::Create(out.path().string());
    ASSERT_TRUE(staging);
    path = staging->Path();
    EXPECT_TRUE(IsStagingFolderName(fs::path(path).filename().string())) << path;
    LeaveStagedOutputs(path);
    RemoveAbandonedStagingFolders(out.path().string());
    EXPECT_EQ(ReadFile(fs::path(path) / "0" / "a_ta.mid"), "staged");
    // Another run's folder beside it is made under a name of its own.
    std::optional<StagingFolder> other = StagingFolder::Create(out.path().string());
    ASSERT_TRUE(other);
    EXPECT_NE(other->Path(), path);
  }
  EXPECT_TRUE(fs::is_empty(out.path()));
}

#ifndef _WIN32
// A folder held by another process stays until that process is killed; then the next sweep
// removes it.
TEST(StagingFolderTest, AFolderOfAKilledProcessIsSweptOnlyOnceItIsDead) {
  TempDir out;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::optional<StagingFolder> staging = StagingFolder::Create(out.path().string());
    LeaveStagedOutputs(staging->Path());
    (void)!::write(ready[1], "x", 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  // Killed however the test ends: a failed check must not leave it waiting.
  struct Killer {
    pid_t child;
    bool done = false;
    void Kill() {
      if (done) return;
      done = true;
      ::kill(child, SIGKILL);
      int status = 0;
      ::waitpid(child, &status, 0);
    }
    ~Killer() { Kill(); }
  } killer{child};
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  auto staged = [&] {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(out.path())) folders.push_back(entry.path());
    return folders;
  };
  ASSERT_EQ(staged().size(), 1u);

  RemoveAbandonedStagingFolders(out.path().string());
  ASSERT_EQ(staged().size(), 1u);
  EXPECT_EQ(ReadFile(staged().front() / "0" / "a_ta.mif"), "staged");

  killer.Kill();
  RemoveAbandonedStagingFolders(out.path().string());
  EXPECT_TRUE(staged().empty());
}
#endif

}  // namespace
}  // namespace quarvel::test
