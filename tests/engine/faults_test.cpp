// Faults of the input and of the disk. Whatever goes wrong, a run never crashes or hangs:
// it completes, or it fails with its message and cause line, and the outputs of the files
// converted before the fault are complete. A failed write is never passed off as success.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/test_host.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCollectionStart =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<osgb:FeatureCollection xmlns:osgb='http://www.ordnancesurvey.co.uk/xml/namespaces/osgb' "
    "xmlns:gml='http://www.opengis.net/gml' fid='GDS-FAULTS'>\n";
constexpr std::string_view kCollectionEnd = "</osgb:FeatureCollection>\n";

// One TopographicArea in delivery layout; theme and term are copied into the row as they are.
std::string Area(int number, std::string_view theme = "Buildings",
                 std::string_view term = "Building") {
  const std::string x = std::to_string(437000 + number % 1000);
  const std::string y = std::to_string(115000 + number / 1000);
  return "<osgb:topographicMember>\n"
         "<osgb:TopographicArea fid='osgb1000000000" +
         std::to_string(100000 + number) +
         "'>\n"
         "<osgb:featureCode>10021</osgb:featureCode>\n"
         "<osgb:version>3</osgb:version>\n"
         "<osgb:versionDate>2024-05-17</osgb:versionDate>\n"
         "<osgb:theme>" +
         std::string(theme) +
         "</osgb:theme>\n"
         "<osgb:calculatedAreaValue>1.000000</osgb:calculatedAreaValue>\n"
         "<osgb:descriptiveGroup>Buildings</osgb:descriptiveGroup>\n"
         "<osgb:descriptiveTerm>" +
         std::string(term) +
         "</osgb:descriptiveTerm>\n"
         "<osgb:make>Manmade</osgb:make>\n"
         "<osgb:physicalLevel>50</osgb:physicalLevel>\n"
         "<gml:outerBoundaryIs>\n"
         "<gml:coordinates>" +
         x + ".000," + y + ".000 " + x + ".500," + y + ".000 " + x + ".500," + y + ".500 " + x +
         ".000," + y +
         ".000</gml:coordinates>\n"
         "</gml:outerBoundaryIs>\n"
         "</osgb:TopographicArea>\n"
         "</osgb:topographicMember>\n";
}

std::string TopoFile(int areas) {
  std::string text(kCollectionStart);
  for (int i = 0; i < areas; ++i) text += Area(i);
  return text.append(kCollectionEnd);
}

std::int64_t LineCount(const std::string& text) {
  return static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n'));
}

constexpr std::string_view kUnableToContinue = "Unable to continue processing GML file: ";

// Expects the run to have ended through its failure path on file, with cause as its cause line.
void ExpectFailed(const RecordingHost& host, const RunOutcome& outcome, const fs::path& file,
                  const std::string& cause) {
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.failedFile, file.string());
  EXPECT_EQ(outcome.failureCause, cause);
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages.back().kind, MessageKind::Error);
  EXPECT_EQ(host.messages.back().text, std::string(kUnableToContinue) + file.string() + "\n" +
                                           cause + "\n" + std::string(kLayersNotWritten));
  ASSERT_FALSE(host.stages.empty());
  EXPECT_EQ(host.stages.back(), RunStage::Failed);
}

// Expects outputDir to hold, for input, exactly what converting it alone gives.
void ExpectCompleteOutputs(const fs::path& input, const fs::path& outputDir,
                           Product product = Product::Topo) {
  TempDir reference;
  RecordingHost host;
  ASSERT_TRUE(Convert(host, {input}, reference.path(), product).completed);
  ExpectSameFiles(reference.path(), outputDir);
}

// Expects outputDir to hold nothing of the set that input would write: a failed file leaves no
// layer file that could pass for its set, under its own name or an unfinished one.
void ExpectNoSetOf(const fs::path& input, const fs::path& outputDir) {
  const std::string base = input.stem().string();
  for (const auto& entry : fs::directory_iterator(outputDir)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file()) continue;
    EXPECT_FALSE(name.rfind(base + "_", 0) == 0 || name.rfind(base + ".", 0) == 0)
        << "the failed file left " << name;
  }
}

struct InputFault {
  const char* name;
  // Makes the faulty input in folder and returns its path.
  std::function<fs::path(const fs::path& folder)> make;
  // The cause line the run must end with, given the input's path.
  std::function<std::string(const fs::path& input)> cause;
};

std::string Truncated() {
  const std::string whole = TopoFile(2);
  return whole.substr(0, whole.find("<gml:outerBoundaryIs>", whole.find("100001")));
}

std::string HugeCoordinateLine() {
  std::string text(kCollectionStart);
  const std::string area = Area(0);
  text += area.substr(0, area.find("<gml:coordinates>") + 17);
  const std::string tuple = "437000.000,115000.000 ";
  const std::size_t tuples = (std::size_t{40} << 20) / tuple.size();
  text.reserve(text.size() + tuples * tuple.size());
  for (std::size_t i = 0; i < tuples; ++i) text += tuple;
  return text;
}

std::string HugeJunkLine() {
  std::string text(kCollectionStart);
  text.append(std::size_t{40} << 20, 'x');
  return text;
}

// Writes text to folder/name and returns the path.
fs::path Put(const fs::path& folder, const std::string& name, const std::string& text) {
  WriteFile(folder / name, text);
  return folder / name;
}

const InputFault kInputFaults[] = {
    {"MissingFile", [](const fs::path& folder) { return folder / "missing.gml"; },
     [](const fs::path& input) {
       return "cannot open " + input.string() + ": " + std::strerror(ENOENT);
     }},
    {"DirectoryAsInput",
     [](const fs::path& folder) {
       fs::create_directory(folder / "folder.gml");
       return folder / "folder.gml";
     },
     [](const fs::path& input) {
       return "cannot read " + input.string() + ": " + std::strerror(EISDIR);
     }},
    {"EndsInsideAFeature",
     [](const fs::path& folder) { return Put(folder, "cut.gml", Truncated()); },
     [](const fs::path&) {
       return "Line " + std::to_string(LineCount(Truncated()) + 1) +
              ": the file ends inside a feature";
     }},
    {"HugeCoordinateLineWithoutLineEnd",
     [](const fs::path& folder) { return Put(folder, "huge.gml", HugeCoordinateLine()); },
     [](const fs::path&) {
       return "Line " + std::to_string(LineCount(HugeCoordinateLine()) + 1) +
              ": the file ends inside a feature";
     }},
    // A line of more than the limit that holds no coordinates is refused where it stands.
    {"HugeLineWithoutEndTag",
     [](const fs::path& folder) { return Put(folder, "junk.gml", HugeJunkLine()); },
     [](const fs::path&) {
       return "Line " + std::to_string(LineCount(HugeJunkLine()) + 1) +
              ": a line of more than 8 MB";
     }},
};

class InputFaultTest : public ::testing::TestWithParam<InputFault> {};

TEST_P(InputFaultTest, FailsWithItsCauseAndKeepsTheEarlierFileComplete) {
  TempDir inputs;
  TempDir out;
  const fs::path good = Put(inputs.path(), "a_good.gml", TopoFile(3));
  const fs::path bad = GetParam().make(inputs.path());
  RecordingHost host;
  const RunOutcome outcome = Convert(host, {good, bad}, out.path());
  ExpectFailed(host, outcome, bad, GetParam().cause(bad));
  ExpectCompleteOutputs(good, out.path());
  ExpectNoSetOf(bad, out.path());
}

INSTANTIATE_TEST_SUITE_P(Faults, InputFaultTest, ::testing::ValuesIn(kInputFaults),
                         [](const auto& test) { return std::string(test.param.name); });

// A file of another product converts to empty layers: the run completes and says it found
// nothing, and the file before it is complete.
TEST(ProductMismatchTest, AnotherProductsFileCompletesWithNothingFound) {
  struct Case {
    Product chosen;
    fs::path good;
    fs::path other;
    std::vector<std::string> mids;
    const char* result;
    const char* foundProduct;  // what the note names; nullptr: no note
  };
  TempDir inputs;
  const fs::path topo = Put(inputs.path(), "a_topo.gml", TopoFile(2));
  const fs::path itn =
      SampleData("gml/real/engaric-graphhopper/os-itn-lake-road-spicer-street.xml");
  const fs::path empty =
      Put(inputs.path(), "b_empty.gml", "<osgb:FeatureCollection>\n</osgb:FeatureCollection>\n");
  const Case cases[] = {
      {Product::Topo,
       topo,
       itn,
       {"_ta.mid", "_tf.mid", "_tl.mid", "_tp.mid", "_bl.mid", "_ct.mid", "_cs.mid"},
       "Error - no topographic objects found",
       "ITN road network"},
      {Product::ITN,
       itn,
       topo,
       {"_itnrl.mid", "_itnrn.mid"},
       "Error - no ITN objects found",
       "Topography layer"},
      {Product::Address,
       topo,
       topo,
       {"_ad.mid"},
       "Error - no address objects found",
       "Topography layer"},
      // A file with no feature at all tells no product.
      {Product::Topo, topo, empty, {"_ta.mid"}, "Error - no topographic objects found", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    TempDir out;
    RecordingHost host;
    const RunOutcome outcome = Convert(host, {c.good, c.other}, out.path(), c.chosen);
    ASSERT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.resultText, c.result);
    EXPECT_EQ(outcome.productNote, c.foundProduct == nullptr
                                       ? ""
                                       : "The first feature of " + c.other.string() +
                                             " belongs to the " + c.foundProduct + ".");
    EXPECT_TRUE(host.messages.empty());
    const std::string base = c.other.stem().string();
    for (const std::string& mid : c.mids) {
      ASSERT_TRUE(fs::exists(out / (base + mid))) << base + mid;
      EXPECT_EQ(fs::file_size(out / (base + mid)), 0u) << base + mid;
    }
    if (c.good != c.other) ExpectCompleteOutputs(c.good, out.path(), c.chosen);
  }
}

// NUL bytes and bytes that are no valid UTF-8 pass through to the row unchanged; a line of
// NUL bytes between features is passed over.
TEST(ByteContentTest, NulBytesAndInvalidUtf8PassThroughUnchanged) {
  using namespace std::string_literals;
  const std::string theme = "Build\0ings\xff\xfe"s;
  const std::string term = "Caf\xe9 \xc3\x28"s;
  std::string text(kCollectionStart);
  text += Area(0);
  text += "\0\0\0\x80\n"s;
  text += Area(1, theme, term);
  text += "\0\0"s + std::string(kCollectionEnd);
  TempDir inputs;
  TempDir out;
  const fs::path input = Put(inputs.path(), "bytes.gml", text);
  RecordingHost host;
  const RunOutcome outcome = Convert(host, {input}, out.path());
  ASSERT_TRUE(outcome.completed) << outcome.failureCause;
  EXPECT_EQ(outcome.resultText, "Files closed - translation complete");
  EXPECT_EQ(ReadFile(out / "bytes_ta.mid"),
            "1000000000100000,3,20240517,Buildings,10021,1.000000,,,Buildings,Building,Manmade,50,"
            "\r\n"
            "1000000000100001,3,20240517," +
                theme + ",10021,1.000000,,,Buildings," + term + ",Manmade,50,\r\n");
}

// Runs with a hook called when a file starts loading, to spoil the output folder mid-run.
class HookedHost : public RecordingHost {
 public:
  std::function<void(int fileNumber)> onLoading;
  void StageChanged(RunStage stage, std::string_view text) override {
    RecordingHost::StageChanged(stage, text);
    if (stage == RunStage::Loading && onLoading) onLoading(++loaded_);
  }

 private:
  int loaded_ = 0;
};

TEST(OutputFaultTest, OutputFolderUnderARegularFileFailsAtTheFirstFile) {
  TempDir inputs;
  const fs::path input = Put(inputs.path(), "a.gml", TopoFile(1));
  const fs::path blocker = Put(inputs.path(), "blocker", "a file, not a folder");
  RecordingHost host;
  const RunOutcome outcome = Convert(host, {input}, blocker / "out");
  ASSERT_GE(host.messages.size(), 2u);
  EXPECT_EQ(host.messages.front().text, "Output directory does not exist!");
  ExpectFailed(
      host, outcome, input,
      "cannot create " + (blocker / "out" / "a_ta.mif").string() + ": " + std::strerror(ENOTDIR));
}

TEST(OutputFaultTest, OutputNameTakenByAFolderFailsAndKeepsTheEarlierFileComplete) {
  TempDir inputs;
  TempDir out;
  const fs::path good = Put(inputs.path(), "a.gml", TopoFile(2));
  const fs::path second = Put(inputs.path(), "b.gml", TopoFile(1));
  fs::create_directory(out / "b_tl.mif");
  RecordingHost host;
  const RunOutcome outcome = Convert(host, {good, second}, out.path());
  ExpectFailed(host, outcome, second,
               "cannot create " + (out / "b_tl.mif").string() + ": " + std::strerror(EISDIR));
  ExpectCompleteOutputs(good, out.path());
  // Found before any of its layer files is written.
  ExpectNoSetOf(second, out.path());
}

#ifndef _WIN32
TEST(OutputFaultTest, FolderMadeReadOnlyMidRunFailsAndKeepsTheEarlierFileComplete) {
  if (::geteuid() == 0) GTEST_SKIP() << "running as root, which ignores permission bits";
  TempDir inputs;
  TempDir out;
  const fs::path good = Put(inputs.path(), "a.gml", TopoFile(2));
  const fs::path second = Put(inputs.path(), "b.gml", TopoFile(1));
  HookedHost host;
  host.onLoading = [&](int file) {
    if (file == 2) fs::permissions(out.path(), fs::perms::owner_read | fs::perms::owner_exec);
  };
  const RunOutcome outcome = Convert(host, {good, second}, out.path());
  fs::permissions(out.path(), fs::perms::owner_all);
  ExpectFailed(host, outcome, second,
               "cannot create " + (out / "b_ta.mif").string() + ": " + std::strerror(EACCES));
  ExpectCompleteOutputs(good, out.path());
}

// The command line's end of a run: its exit status and what it printed.
struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs quarvel-cli on inputs into outputDir with every file it writes limited to fileLimit
// bytes (0: no limit), as a disk that fills up. Writing past the limit fails with EFBIG.
CliRun RunCli(const std::vector<fs::path>& inputs, const fs::path& outputDir,
              std::uint64_t fileLimit, const char* standardOutput = nullptr) {
  TempDir logs;
  const std::string outLog = standardOutput != nullptr ? standardOutput : (logs / "out").string();
  const std::string errLog = (logs / "err").string();
  std::vector<std::string> args = {QUARVEL_CLI, "--output-dir", outputDir.string()};
  for (const fs::path& input : inputs) args.push_back(input.string());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    const int outFd = ::open(outLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int errFd = ::open(errLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0) ::_exit(126);
    if (fileLimit > 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{fileLimit, fileLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  CliRun run;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  if (standardOutput == nullptr) run.out = ReadFile(outLog);
  run.err = ReadFile(errLog);
  return run;
}

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// Sizes: 4000 areas make a "_ta.mif" of about 600 KB, written as the run goes; 600 areas
// about 90 KB, of which what follows the first 64 KB buffer load is written when the file is
// closed; 2 areas fit in 2 KB.
constexpr std::uint64_t kMidFileLimit = 300 << 10;
constexpr std::uint64_t kAtCloseLimit = 64 << 10;

TEST(DiskFullTest, WithoutAFullDiskTheSameRunCompletesWithStatusZero) {
  TempDir inputs;
  TempDir out;
  const fs::path small = Put(inputs.path(), "a.gml", TopoFile(2));
  const fs::path big = Put(inputs.path(), "b.gml", TopoFile(4000));
  const CliRun run = RunCli({small, big}, out.path(), 0);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, "Files closed - translation complete")) << run.out;
  EXPECT_EQ(run.err, "");
  ExpectCompleteOutputs(small, out.path());
  ExpectCompleteOutputs(big, out.path());
}

TEST(DiskFullTest, DiskFillingDuringAFileFailsTheRunAndKeepsTheEarlierFileComplete) {
  TempDir inputs;
  TempDir out;
  const fs::path small = Put(inputs.path(), "a.gml", TopoFile(2));
  const fs::path big = Put(inputs.path(), "b.gml", TopoFile(4000));
  const CliRun run = RunCli({small, big}, out.path(), kMidFileLimit);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(
      Contains(run.err, "error: " + std::string(kUnableToContinue) + big.string() + "\nLine "))
      << run.err;
  EXPECT_TRUE(Contains(
      run.err, ": cannot write " + (out / "b_ta.mif").string() + ": " + std::strerror(EFBIG)))
      << run.err;
  EXPECT_FALSE(Contains(run.out, "translation complete")) << run.out;
  ExpectCompleteOutputs(small, out.path());
  ExpectNoSetOf(big, out.path());
}

TEST(DiskFullTest, DiskFullWhenClosingIsReportedAndTheRunGoesOnButEndsWithStatusOne) {
  TempDir inputs;
  TempDir out;
  const fs::path medium = Put(inputs.path(), "a.gml", TopoFile(600));
  const fs::path small = Put(inputs.path(), "b.gml", TopoFile(2));
  const CliRun run = RunCli({medium, small}, out.path(), kAtCloseLimit);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "error: Error closing file(s).\n");
  // The run went on with the next file, which is complete, and printed its statistics.
  EXPECT_TRUE(Contains(run.out, "Polygon objects created: 602")) << run.out;
  ExpectCompleteOutputs(small, out.path());
  // The set that could not be closed whole is not left to pass for complete.
  ExpectNoSetOf(medium, out.path());
}

TEST(DiskFullTest, StatisticsThatCannotBeWrittenEndWithStatusOne) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  TempDir inputs;
  TempDir out;
  const fs::path input = Put(inputs.path(), "a.gml", TopoFile(2));
  const CliRun run = RunCli({input}, out.path(), 0, "/dev/full");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "error: cannot write the statistics to standard output\n");
  ExpectCompleteOutputs(input, out.path());
}
#endif

}  // namespace
}  // namespace quarvel::test
