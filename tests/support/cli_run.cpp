/*
 * Runs the command-line program through the shell and gathers its exit code and output. RunCli
 * reads the two capture files only after the command has ended, and a second run in the same
 * scratch directory overwrites them. DirectoryContents turns a tree into a sorted list that can be
 * compared directly.
 */
#include "support/cli_run.h"

#include <algorithm>
#include <cstdlib>

#include "support/test_host.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace quarvel::test {

namespace {

// A single-quoted string cannot contain a single quote, so each one closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
  std::string command = ShellQuoted(QUARVEL_CLI);
  for (const std::string& arg : args) {
    command += ' ';
    command += ShellQuoted(arg);
  }
  const auto out = scratch / "cli.out";
  const auto err = scratch / "cli.err";
  command.append(" >").append(ShellQuoted(out.string()));
  command.append(" 2>").append(ShellQuoted(err.string()));
  CliResult result;
  const int status = std::system(command.c_str());
#ifdef _WIN32
  result.exitCode = status;
#else
  // On POSIX, system returns a wait status that must be decoded; a run that did not exit normally
  // gives -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  result.out = ReadFile(out);
  result.err = ReadFile(err);
  return result;
}

std::vector<std::pair<std::string, std::string>> DirectoryContents(
    const std::filesystem::path& directory) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    const std::string name = std::filesystem::relative(entry.path(), directory).string();
    files.emplace_back(name, entry.is_regular_file() ? ReadFile(entry.path()) : "<folder>");
  }
  // Directory iteration order is unspecified, so without sorting two equal trees could compare
  // unequal.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace quarvel::test
