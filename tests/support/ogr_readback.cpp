/*
 * Runs ogrinfo on an output file and keeps its printed report, which the OgrReport methods then
 * search as plain text. They depend on the wording and layout of that report and never open the
 * file themselves.
 */
#include "support/ogr_readback.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <sstream>

namespace quarvel::test {

namespace {

constexpr std::string_view kFeatureStart = "OGRFeature(";

}  // namespace

OgrReport ReadBackWithOgr(const std::filesystem::path& mif) {
  OgrReport report;
  const std::string command = "ogrinfo -al -ro '" + mif.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  // The report keeps status -1 and empty text, so HasComplaint is false here; status is what shows
  // that nothing ran.
  if (pipe == nullptr) return report;
  std::array<char, 65536> chunk{};
  std::size_t got = 0;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
    report.text.append(chunk.data(), got);
  const int status = pclose(pipe);
  report.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return report;
}

std::int64_t OgrReport::FeatureCount() const {
  const std::size_t at = text.find("Feature Count: ");
  if (at == std::string::npos) return -1;
  // 15 is the length of "Feature Count: "; stoll stops at the first character after the digits.
  return std::stoll(text.substr(at + 15));
}

std::int64_t OgrReport::ListedFeatures() const {
  std::int64_t count = 0;
  for (std::size_t at = text.find(kFeatureStart); at != std::string::npos;
       at = text.find(kFeatureStart, at + 1)) {
    ++count;
  }
  return count;
}

bool OgrReport::HasComplaint() const {
  return text.find("ERROR") != std::string::npos || text.find("Warning") != std::string::npos;
}

// A feature line opens an empty value and a matching field line fills it, so the result stays
// aligned with the features even where a field is not shown. For field NAME, the line "  NAME
// (String) = abc" gives "abc". The " (" in the prefix keeps NAME from matching NAME2, and lines
// before the first feature are ignored.
std::vector<std::string> OgrReport::FieldValues(const std::string& field) const {
  std::vector<std::string> values;
  const std::string prefix = "  " + field + " (";
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(kFeatureStart, 0) == 0) {
      values.emplace_back();
    } else if (!values.empty() && line.rfind(prefix, 0) == 0) {
      const std::size_t equals = line.find(") = ");
      if (equals != std::string::npos) values.back() = line.substr(equals + 4);
    }
  }
  return values;
}

}  // namespace quarvel::test
