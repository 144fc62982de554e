#include "update/set_commit.h"

#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "input/native_path.h"
#include "mif/output_file.h"
#include "update/layer_text.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quarvel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCommitEnd = "end";

// Makes the names given and taken in directory durable (a no-op where the system journals
// them itself).
void SyncDirectory([[maybe_unused]] const std::string& directory) {
#ifndef _WIN32
  const int fd = ::open(directory.c_str(), O_RDONLY);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
#endif
}

}  // namespace

void CommitSet(const SetPaths& set, const std::string& directory,
               const std::vector<LayerFiles>& layers) {
  SyncDirectory(directory);
  OutputFile commit;
  commit.Create(set.CommitFile());
  for (const LayerFiles& layer : layers) {
    commit.WriteLine(layer.mif);
    commit.WriteLine(layer.mid);
  }
  commit.WriteLine(kCommitEnd);
  commit.CloseDurably();
  SyncDirectory(directory);
  for (const LayerFiles& layer : layers) {
    RenameFile(set.Part(layer.mif), set.Held(layer.mif));
    RenameFile(set.Part(layer.mid), set.Held(layer.mid));
  }
  SyncDirectory(directory);
  fs::remove(PathOf(set.CommitFile()));
}

bool FinishInterruptedCommit(const SetPaths& set, const std::string& directory) {
  std::ifstream in(PathOf(set.CommitFile()), std::ios::binary);
  if (!in) return false;
  std::vector<std::string> suffixes;
  bool complete = false;
  for (std::string line; ReadLine(in, line);) {
    if (line == kCommitEnd) complete = true;
    if (!complete) suffixes.push_back(line);
  }
  in.close();
  // Complete: every new layer file was on the disk before the first took its name, so the
  // commit goes on. Incomplete: none took its name, and the old set stands.
  for (const std::string& suffix : suffixes) {
    std::error_code error;
    if (complete && fs::exists(PathOf(set.Part(suffix)), error)) {
      fs::rename(PathOf(set.Part(suffix)), PathOf(set.Held(suffix)));
    } else {
      fs::remove(PathOf(set.Part(suffix)), error);
    }
  }
  SyncDirectory(directory);
  fs::remove(PathOf(set.CommitFile()));
  return complete;
}

}  // namespace quarvel
