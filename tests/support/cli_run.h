// Runs the quarvel-cli binary and captures what it prints.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quarvel::test {

struct CliResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs quarvel-cli with args (each quoted for the shell); standard output and error go to
// files in scratch, which must exist.
CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& scratch);

// The names and bytes of every file in a directory (hidden ones too), for comparing trees.
std::vector<std::pair<std::string, std::string>> DirectoryContents(
    const std::filesystem::path& directory);

}  // namespace quarvel::test
