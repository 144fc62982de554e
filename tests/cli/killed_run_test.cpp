// A run killed at any moment (kill -9, a power cut) and then the same command run to its end
// leave the output directory as a run that was never killed leaves it: the layer files and
// nothing else. And two runs into one directory at once both complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/area_gml.h"
#include "support/cli_run.h"
#include "support/test_host.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Contents = std::vector<std::pair<std::string, std::string>>;

// Enough areas that a run lasts long enough to be killed at points spread over it.
constexpr int kFiles = 4;
constexpr int kAreasPerFile = 40000;
constexpr int kKillPoints = 6;

// Starts quarvel-cli with args, printing nowhere.
pid_t StartCli(const std::vector<std::string>& args) {
  std::vector<std::string> all = {QUARVEL_CLI};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return child;
}

// The status of a child run: true when it was killed before it ended by itself.
bool WasKilled(pid_t child) {
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFSIGNALED(status);
}

// The files a complete run leaves: layer files (the spill file and the departed members
// list among them), in the output directory itself.
bool IsLayerFile(const std::string& name) {
  if (name.find('/') != std::string::npos) return false;
  for (const std::string_view end : {".mif", ".mid", ".tmp", "_dm.txt"}) {
    if (name.ends_with(end)) return true;
  }
  return false;
}

// The names in a listing that the other lacks or holds with other bytes; compared whole, a
// difference of layer files would be printed whole.
std::vector<std::string> Differences(const Contents& actual, const Contents& expected) {
  auto find = [](const Contents& listing, const std::string& name) {
    return std::find_if(listing.begin(), listing.end(),
                        [&name](const auto& file) { return file.first == name; });
  };
  std::vector<std::string> names;
  for (const auto& file : actual) {
    const auto match = find(expected, file.first);
    if (match == expected.end()) {
      names.push_back(file.first + " (not expected)");
    } else if (match->second != file.second) {
      names.push_back(file.first + " (other bytes)");
    }
  }
  for (const auto& file : expected) {
    if (find(actual, file.first) == actual.end()) names.push_back(file.first + " (missing)");
  }
  return names;
}

struct Inputs {
  std::vector<std::string> deliveries;  // of the plain run and the merge
  std::string change;                   // a change-only file for the update
  fs::path heldSet;                     // a folder holding the merged set "set"
};

// Full-supply files whose TOIDs overlap from one to the next (the merge drops repeats) and a
// change-only file that replaces, adds and removes features of the set they merge into.
Inputs MakeInputs(const TempDir& dir) {
  Inputs inputs;
  for (int file = 0; file < kFiles; ++file) {
    std::vector<Area> areas;
    for (int i = 0; i < kAreasPerFile; ++i) {
      const int toid = file * (kAreasPerFile * 3 / 4) + i;
      areas.push_back({std::to_string(1000 + toid), 1 + file % 2, toid, toid % 7 == 0});
    }
    const fs::path path = dir / ("tile" + std::to_string(file) + ".gml");
    WriteFile(path, AreaDelivery(areas));
    inputs.deliveries.push_back(path.string());
  }
  std::vector<Area> changed;
  std::vector<std::string> departed;
  for (int i = 0; i < kAreasPerFile; i += 2) {
    changed.push_back({std::to_string(1000 + i * 3), 9, -i, i % 3 == 0});
    departed.push_back(std::to_string(1000 + i * 3 + 1));
  }
  for (int i = 0; i < kAreasPerFile / 4; ++i) {
    changed.push_back({std::to_string(900000 + i), 1, i, false});
  }
  inputs.change = (dir / "change.gml").string();
  WriteFile(inputs.change, AreaDelivery(changed, departed));
  inputs.heldSet = dir / "held";
  fs::create_directory(inputs.heldSet);
  std::vector<std::string> merge = {"--merge", "set", "--output-dir", inputs.heldSet.string()};
  merge.insert(merge.end(), inputs.deliveries.begin(), inputs.deliveries.end());
  const CliResult merged = RunCli(merge, dir.path());
  EXPECT_EQ(merged.exitCode, 0) << merged.err;
  return inputs;
}

struct Command {
  std::string label;
  std::vector<std::string> options;  // before --output-dir and the files
  bool update = false;
};

std::vector<std::string> ArgsOf(const Command& command, const Inputs& inputs, const fs::path& out) {
  std::vector<std::string> args = command.options;
  args.insert(args.end(), {"--output-dir", out.string()});
  if (command.update) {
    args.push_back(inputs.change);
  } else {
    args.insert(args.end(), inputs.deliveries.begin(), inputs.deliveries.end());
  }
  return args;
}

// A fresh output directory for the command: an update's holds the merged set.
fs::path Prepare(const Command& command, const Inputs& inputs, const fs::path& out) {
  fs::create_directories(out);
  if (command.update) fs::copy(inputs.heldSet, out);
  return out;
}

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"plain", {"--jobs", "2", "--departed-members"}},
      // A merge killed while its set takes its names leaves part of the set named: the same
      // merge again must be told to replace it.
      {"merge", {"--jobs", "2", "--merge", "set", "--replace", "--departed-members"}},
      {"update", {"--jobs", "2", "--update", "set"}, true},
  };
  return commands;
}

TEST(KilledRunTest, TheSameCommandRunToItsEndLeavesOnlyTheLayerFilesOfAnUnkilledRun) {
  TempDir dir;
  const Inputs inputs = MakeInputs(dir);
  for (const Command& command : Commands()) {
    SCOPED_TRACE(command.label);
    const fs::path reference = Prepare(command, inputs, dir / (command.label + "-reference"));
    const Clock::time_point start = Clock::now();
    const CliResult unkilled = RunCli(ArgsOf(command, inputs, reference), dir.path());
    const Clock::duration length = Clock::now() - start;
    ASSERT_EQ(unkilled.exitCode, 0) << unkilled.err;
    const Contents expected = DirectoryContents(reference);
    for (const auto& [name, bytes] : expected) EXPECT_TRUE(IsLayerFile(name)) << name;

    int killedMidRun = 0;
    for (int point = 0; point < kKillPoints; ++point) {
      const Clock::duration delay = length * point / kKillPoints;
      SCOPED_TRACE(
          "killed after " +
          std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(delay).count()) +
          " ms");
      const fs::path out =
          Prepare(command, inputs, dir / (command.label + "-" + std::to_string(point)));
      const pid_t child = StartCli(ArgsOf(command, inputs, out));
      ASSERT_GT(child, 0);
      std::this_thread::sleep_for(delay);
      ::kill(child, SIGKILL);
      if (WasKilled(child)) ++killedMidRun;

      const CliResult rerun = RunCli(ArgsOf(command, inputs, out), dir.path());
      EXPECT_EQ(rerun.exitCode, 0) << rerun.err;
      EXPECT_EQ(Differences(DirectoryContents(out), expected), std::vector<std::string>{});
      fs::remove_all(out);
    }
    // The points fall inside the run, or the test shows nothing.
    EXPECT_GE(killedMidRun, kKillPoints / 2);
  }
}

// The second run starts while the first holds its staging folder: it must not take it away.
TEST(KilledRunTest, TwoRunsIntoOneDirectoryAtOnceBothComplete) {
  TempDir dir;
  const Inputs inputs = MakeInputs(dir);
  const Command& plain = Commands()[0];
  const Command& merge = Commands()[1];
  Contents expected;
  for (const Command* command : {&plain, &merge}) {
    const fs::path alone = Prepare(*command, inputs, dir / (command->label + "-alone"));
    const CliResult result = RunCli(ArgsOf(*command, inputs, alone), dir.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Contents contents = DirectoryContents(alone);
    expected.insert(expected.end(), contents.begin(), contents.end());
  }
  std::sort(expected.begin(), expected.end());

  const fs::path out = Prepare(plain, inputs, dir / "together");
  const pid_t first = StartCli(ArgsOf(plain, inputs, out));
  ASSERT_GT(first, 0);
  auto staging = [&] {
    for (const auto& entry : fs::directory_iterator(out)) {
      if (entry.path().filename().string().starts_with(".quarvel-batch-")) return true;
    }
    return false;
  };
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  while (!staging() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(staging()) << "the first run staged nothing to keep";
  const CliResult second = RunCli(ArgsOf(merge, inputs, out), dir.path());
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(Differences(DirectoryContents(out), expected), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarvel::test

#endif
