/*
 * Turns the user's arguments into a sorted list of input files, and finds two files whose output
 * would collide. Each argument is expanded as a wildcard pattern, as a folder or as a plain name;
 * the first failure empties the list and leaves only its message. Sorting, suffix tests, pattern
 * expansion and the clash search fold letters through LowerAscii, so they agree on which names are
 * equal. The expansion does not look for clashes: a caller passes the finished list to
 * FindLayerSetClash.
 */
#include "engine/file_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "engine/output_paths.h"
#include "input/byte_source.h"
#include "input/native_path.h"

namespace quarvel {

namespace {

unsigned char LowerAscii(char c) {
  // The cast comes first because plain char may be signed, which would sort UTF-8 bytes before
  // ASCII. Bytes from 0x80 up come back unchanged, so accented letters keep their case.
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return SameLayerSetName(text.substr(text.size() - suffix.size()), suffix);
}

// A UTF-8 character's length from its first byte; a stray byte counts as one.
std::size_t CharacterLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

bool IsFile(const std::filesystem::directory_entry& entry) {
  std::error_code ignored;
  return entry.is_regular_file(ignored);
}

// The files in folder (named as given, ending in its separator or empty for the current one)
// whose names keep, in order.
template <typename Keep>
std::vector<std::string> FilesIn(const std::string& folder, Keep keep, std::error_code& error) {
  std::vector<std::string> found;
  const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : PathOf(folder);
  // A failure to open the folder or to step on ends the loop with whatever was found so far, so
  // callers must look at error before they use the result.
  for (std::filesystem::directory_iterator it(where, error), end; !error && it != end;
       it.increment(error)) {
    if (!IsFile(*it)) continue;
    const std::string name = Utf8Of(it->path().filename());
    if (keep(name)) found.push_back(folder + name);
  }
  return found;
}

std::string ExpandFolder(const std::string& folder, std::vector<std::string>& files) {
  std::error_code error;
  std::vector<std::string> found = FilesIn(
      DirectoryPrefix(folder), [](const std::string& name) { return IsDeliveryFileName(name); },
      error);
  if (error) return "cannot read the folder " + folder + ": " + error.message();
  if (found.empty()) return "the folder " + folder + " holds no .gz, .gml or .xml file";
  files.insert(files.end(), found.begin(), found.end());
  return {};
}

std::string ExpandPattern(const std::string& pattern, std::vector<std::string>& files) {
  const std::string name = FileNamePart(pattern);
  const std::string folder = pattern.substr(0, pattern.size() - name.size());
  if (HasWildcard(folder)) return "wildcards are taken in the last part of a name only: " + pattern;
  std::error_code error;
  std::vector<std::string> found = FilesIn(
      folder, [&](const std::string& candidate) { return MatchesWildcard(name, candidate, true); },
      error);
  if (error || found.empty()) return "no file matches " + pattern;
  files.insert(files.end(), found.begin(), found.end());
  return {};
}

}  // namespace

void SortFileList(std::vector<std::string>& files) {
  // Names sort as their bytes, unsigned, with ASCII case ignored: "Łódź.gml" after "a.gml",
  // whatever the locale.
  std::stable_sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return LowerAscii(x) == LowerAscii(y);
    });
    // One name is the start of the other, case ignored, and the shorter goes first. Names of equal
    // length differ at most in case here and fall back to their bytes, so "A.gml" precedes
    // "a.gml".
    if (mismatch.first == a.end() || mismatch.second == b.end()) {
      return a.size() < b.size() || (a.size() == b.size() && a < b);
    }
    return LowerAscii(*mismatch.first) < LowerAscii(*mismatch.second);
  });
}

std::string LayerSetNameOf(std::string_view fileName) {
  if (IsGzipName(fileName)) fileName.remove_suffix(3);
  constexpr std::size_t kExtension = 4;  // the dot and three characters
  if (fileName.size() >= kExtension) {
    const std::string_view extension = fileName.substr(fileName.size() - kExtension);
    // "b.gml" gives "b", while "5436275-NS8080" ends in "8080", has no dot there and stays whole.
    // A second dot, as in "a.b.c" with ".b.c" last, also keeps the name whole.
    if (extension[0] == '.' && extension.find('.', 1) == std::string_view::npos) {
      fileName.remove_suffix(kExtension);
    }
  }
  return std::string(fileName);
}

bool SameLayerSetName(std::string_view a, std::string_view b) {
  // The sizes go first because std::equal with three iterators would read past the end of a
  // shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

std::string LayerSetClashText(std::string_view first, std::string_view second,
                              std::string_view name) {
  return std::string(first) + " and " + std::string(second) + " would both write the layer set " +
         std::string(name) + ": rename one, or use --merge";
}

std::optional<std::string> FindLayerSetClash(const std::vector<std::string>& files) {
  // The first file, in list order, whose set an earlier file already writes.
  std::unordered_map<std::string, std::size_t> writers;  // folded set name: its first file
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string name = LayerSetNameOf(FileNamePart(files[i]));
    std::string key = name;
    for (char& c : key) c = static_cast<char>(LowerAscii(c));
    // emplace leaves an existing entry alone, so writer points at the earliest file of the set.
    // "x/a.gml" and "y/A.gz" both fold to "a" and clash, since folders take no part.
    const auto [writer, first] = writers.emplace(std::move(key), i);
    if (!first) {
      const std::string& earlier = files[writer->second];
      return LayerSetClashText(earlier, files[i], LayerSetNameOf(FileNamePart(earlier)));
    }
  }
  return std::nullopt;
}

bool IsDeliveryFileName(std::string_view name) {
  return EndsWithIgnoringCase(name, ".gz") || EndsWithIgnoringCase(name, ".gml") ||
         EndsWithIgnoringCase(name, ".xml");
}

ExpandedFiles ExpandFileArguments(const std::vector<std::string>& arguments, bool expandWildcards) {
  ExpandedFiles result;
  for (const std::string& argument : arguments) {
    std::error_code ignored;
    if (expandWildcards && HasWildcard(FileNamePart(argument))) {
      result.error = ExpandPattern(argument, result.files);
    } else if (std::filesystem::is_directory(PathOf(argument), ignored)) {
      result.error = ExpandFolder(argument, result.files);
    } else {
      result.files.push_back(argument);
    }
    if (!result.error.empty()) {
      result.files.clear();
      return result;
    }
  }
  // A file named twice stays in the list twice, and FindLayerSetClash then reports it as a clash
  // with itself.
  SortFileList(result.files);
  return result;
}

bool MatchesWildcard(std::string_view pattern, std::string_view name, bool ignoreCase) {
  // Greedy matching with one point to come back to: the last '*' seen and where it stood.
  std::size_t p = 0, n = 0;
  std::size_t starPattern = std::string_view::npos, starName = 0;
  auto same = [&](char a, char b) { return ignoreCase ? LowerAscii(a) == LowerAscii(b) : a == b; };
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = ++p;
      starName = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      // '?' takes a whole UTF-8 character; the minimum keeps a cut-off one from running past the
      // end.
      n += std::min(CharacterLength(static_cast<unsigned char>(name[n])), name.size() - n);
    } else if (p < pattern.size() && same(pattern[p], name[n])) {
      ++p;
      ++n;
    } else if (starPattern != std::string_view::npos) {
      // On a mismatch the last star takes one more character and matching restarts behind it.
      // "*a.gz" on "aa.gz" first gives the star nothing and fails with '.' against the second 'a';
      // then the star takes one 'a' and the rest matches.
      p = starPattern;
      starName += CharacterLength(static_cast<unsigned char>(name[starName]));
      n = std::min(starName, name.size());
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left over match an empty run, so "a*" takes "a"; any other leftover means the name was
  // too short.
  return p == pattern.size();
}

}  // namespace quarvel
