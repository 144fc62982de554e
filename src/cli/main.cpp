// quarvel-cli: converts OS MasterMap GML files into MapInfo MIF/MID file pairs.
#include <CLI/CLI.hpp>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <thread>

#include "cli/console_stream.h"
#include "cli/terminal_host.h"
#include "engine/conversion.h"
#include "engine/file_list.h"
#include "engine/output_paths.h"
#include "engine/product_detection.h"
#include "engine/statistics_labels.h"
#include "input/native_path.h"
#include "merge/existing_set.h"
#include "merge/merge_run.h"
#include "parallel/batch_run.h"
#include "update/held_set.h"
#include "update/update_run.h"

namespace {

using quarvel::Product;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
#ifdef _WIN32
// cmd and PowerShell hand "*.gz" to the program as it was typed.
constexpr bool kShellLeavesWildcards = true;
#else
constexpr bool kShellLeavesWildcards = false;
#endif

// Takes one of the names of choices, in any letter case, and leaves it lower case for CLI11 to
// map to its value; anything else is refused with the names, as a person would list them.
template <typename Value>
CLI::Validator ChoiceOf(const std::map<std::string, Value>& choices) {
  std::string names;
  for (const auto& choice : choices) names += (names.empty() ? "" : ", ") + choice.first;
  return CLI::Validator(
      [choices, names](std::string& value) -> std::string {
        std::string lower = value;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (choices.count(lower) == 0) return "'" + value + "' is not one of " + names;
        value = lower;
        return {};
      },
      "");
}

void PrintStatistics(const quarvel::RunCounters& stats, bool departedMembers, bool merged,
                     const std::string& resultText) {
  for (const quarvel::StatisticsLabel& label : quarvel::kStatisticsLabels) {
    if (quarvel::ShownOnlyWithDepartedMembers(label) && !departedMembers) continue;
    std::cout << label.text << stats.*label.counter << '\n';
  }
  if (merged)
    std::cout << quarvel::kDuplicatesLabel.text << stats.*quarvel::kDuplicatesLabel.counter << '\n';
  std::cout << resultText << '\n';
}

// After the result line, on a line of its own: why a run found nothing, when it can be told.
void PrintProductNote(const std::string& note) {
  if (note.empty()) return;
  std::cout.flush();
  std::cerr << note << '\n';
}

// The merge of the batch's files into the set name, or nothing (after saying why on standard
// error) when a file is of another product than the rest: one layer set holds one product.
std::optional<quarvel::MergeSettings> MergeOf(const quarvel::BatchSettings& batch,
                                              const std::string& name,
                                              const CLI::Option* productOption) {
  quarvel::MergeSettings merge;
  merge.outputDirectory = batch.outputDirectory;
  merge.name = name;
  merge.departedMembers = batch.departedMembers;
  merge.charset = batch.charset;
  merge.jobs = batch.jobs;
  merge.lineProgress = batch.lineProgress;
  std::optional<Product> named;
  if (productOption->count() > 0 && !batch.files.empty()) named = batch.files.front().product;
  for (const quarvel::BatchFile& file : batch.files) merge.files.push_back(file.path);
  const quarvel::ProductCheck check = quarvel::CheckOneProduct(merge.files, named);
  if (check.otherFile) {
    std::cerr << "error: " << *check.otherFile << " is of another product than "
              << (named ? "--product names" : "the files before it")
              << ": a merged layer set holds one product\n";
    return std::nullopt;
  }
  merge.product = check.product.value_or(Product::Topo);
  return merge;
}

void PrintUpdateStatistics(const quarvel::UpdateCounters& stats, const std::string& resultText) {
  std::cout << quarvel::UpdateReport(stats) << resultText << '\n';
}

// The update of the set name with the merge's files, or nothing (after saying why on
// standard error) when the set is not there or its product is not theirs.
std::optional<quarvel::UpdateSettings> UpdateOf(const quarvel::MergeSettings& merge,
                                                bool productNamed) {
  const std::string directory = merge.outputDirectory.empty()
                                    ? quarvel::FolderOf(merge.files.front())
                                    : merge.outputDirectory;
  const std::optional<Product> held = quarvel::HeldProduct(directory, merge.name);
  if (!held) {
    std::cerr << "error: " << directory << " holds no layer set " << merge.name
              << " (the layer files a merge writes)\n";
    return std::nullopt;
  }
  const std::optional<std::string> other =
      productNamed ? (merge.product != *held ? std::optional(merge.files.front()) : std::nullopt)
                   : quarvel::FileOfOtherProduct(merge.files, *held);
  if (other) {
    std::cerr << "error: " << *other << " is of another product than the layer set " << merge.name
              << '\n';
    return std::nullopt;
  }
  quarvel::UpdateSettings update;
  update.files = merge.files;
  update.outputDirectory = merge.outputDirectory;
  update.name = merge.name;
  update.product = *held;
  update.jobs = merge.jobs;
  update.lineProgress = merge.lineProgress;
  return update;
}

// A merge writes over a set of its name; refused unless asked for, since a set that updates
// have kept current cannot be made again from the delivery. Says why on standard error.
bool MergeWouldReplace(const quarvel::MergeSettings& merge) {
  const std::string directory = merge.outputDirectory.empty()
                                    ? quarvel::FolderOf(merge.files.front())
                                    : merge.outputDirectory;
  const std::optional<std::string> held = quarvel::ExistingSetFile(directory, merge.name);
  if (!held) return false;
  std::cerr << "error: the layer set " << merge.name << " already exists in " << directory << " ("
            << *held << "); choose another name, use --update " << merge.name
            << " to apply change-only files to it, or give --replace to write it again\n";
  return true;
}

int RunCommandLine(int argc, char** argv) {
  CLI::App app{
      "Translates OS MasterMap GML files (Topography layer, Address Layer, ITN road network)\n"
      "into MapInfo MIF/MID file pairs, one pair per layer type.\n\n"
      "Files are converted in sorted order. Without --output-dir the output files go to the\n"
      "first file's folder. At the end the statistics and the result line are printed.\n"
      "Without --product each file's product is told from its first feature. Files whose\n"
      "names end in .gz are decompressed as they are read. --jobs converts several files at\n"
      "once, or one file on several cores, with the outputs, messages and statistics of a run\n"
      "with one job.\n"
      "Exit status: 0 completed, 1 the run failed (its message on standard error), 2 bad usage.",
      "quarvel-cli"};
  app.set_version_flag("--version", std::string("quarvel-cli ") + QUARVEL_VERSION);

  std::string productName;
  const std::map<std::string, Product> products = {
      {"topo", Product::Topo}, {"address", Product::Address}, {"itn", Product::ITN}};
  CLI::Option* productOption =
      app.add_option("--product", productName,
                     "The product of the files: topo, address or itn. Without it, each file's "
                     "product is told from its first feature")
          ->transform(ChoiceOf(products))
          ->type_name("topo|address|itn");
  std::string outputDir;
  app.add_option("--output-dir", outputDir, "Directory for the output files (must exist)");
  bool departedMembers = false;
  app.add_flag("--departed-members", departedMembers,
               "Also list the TOIDs of departed members in <name>_dm.txt");
  const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
  unsigned jobs = cores;
  app.add_option("--jobs", jobs,
                 "Files converted at once, or cores for one file (outputs, messages and "
                 "statistics as with 1)")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            const bool digits = !value.empty() && value.size() < 10 &&
                                value.find_first_not_of("0123456789") == std::string::npos;
            return digits && std::stoul(value) >= 1 ? "" : "must be 1 or more";
          },
          ""))
      ->type_name("N")
      ->default_str(std::to_string(cores));
  std::string charsetName = "windows-1252";
  const std::map<std::string, quarvel::OutputCharset> charsets = {
      {"windows-1252", quarvel::OutputCharset::Windows1252},
      {"utf-8", quarvel::OutputCharset::Utf8}};
  app.add_option("--charset", charsetName,
                 "Character set of the text written: windows-1252 (UTF-8 input converted; "
                 "for every MapInfo) or utf-8 (the input's bytes, for MapInfo Pro 15.2 or "
                 "later, QGIS and GDAL 3.10 or later)")
      ->transform(ChoiceOf(charsets))
      ->type_name("windows-1252|utf-8")
      ->default_str("windows-1252");
  std::string mergeName;
  app.add_option("--merge", mergeName,
                 "Write one layer set NAME_ta.mif ... for all the files, each feature (TOID) "
                 "once: the highest version, on equal versions the first in file order")
      ->type_name("NAME");
  std::string updateName;
  CLI::Option* updateOption =
      app.add_option("--update", updateName,
                     "Apply the files, change-only updates, to the layer set NAME that --merge "
                     "wrote in the output directory: higher versions replace, new features are "
                     "added, departed members removed")
          ->type_name("NAME");
  app.get_option("--merge")->excludes(updateOption);
  bool replace = false;
  app.add_flag("--replace", replace,
               "With --merge: write the layer set NAME again when the output directory "
               "already holds it (without it, such a merge is refused)")
      ->needs(app.get_option("--merge"))
      ->excludes(updateOption);
  app.get_option("--departed-members")->excludes(updateOption);
  // An update writes in the character set of the set it updates.
  app.get_option("--charset")->excludes(updateOption);
  std::vector<std::string> files;
  app.add_option("FILE", files,
                 "OS MasterMap GML files (.gml, .xml, .gz), or folders standing for the "
                 "ones directly inside them")
      ->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return error.get_exit_code() == 0 ? code : kExitUsage;
  }

  const Product product = productName.empty() ? Product::Topo : products.at(productName);
  const quarvel::OutputCharset charset = charsets.at(charsetName);

  if (!outputDir.empty()) {
    std::error_code ignored;
    if (!std::filesystem::is_directory(quarvel::PathOf(outputDir), ignored)) {
      std::cerr << "error: Output directory does not exist!\n";
      return kExitUsage;
    }
  }

  const bool updating = app.count("--update") > 0;
  if (updating) mergeName = updateName;
  const bool merging = app.count("--merge") > 0 || updating;
  if (merging) {
    const std::string_view refusal = quarvel::SetNameRefusal(mergeName);
    if (!refusal.empty()) {
      std::cerr << "error: " << refusal << '\n';
      return kExitUsage;
    }
  }

  quarvel::ExpandedFiles expanded = quarvel::ExpandFileArguments(files, kShellLeavesWildcards);
  if (!expanded.error.empty()) {
    std::cerr << "error: " << expanded.error << '\n';
    return kExitUsage;
  }
  files = std::move(expanded.files);
  // A merge or an update writes one set; files of a plain run must each have their own.
  if (!merging) {
    if (const std::optional<std::string> clash = quarvel::FindLayerSetClash(files)) {
      std::cerr << "error: " << *clash << '\n';
      return kExitUsage;
    }
  }
  // Progress is drawn only on a terminal; elsewhere no file is read twice to count its lines.
  const bool showProgress = quarvel::StandardErrorIsTerminal();
  quarvel::TerminalHost host(showProgress);
  quarvel::BatchSettings settings;
  settings.lineProgress = showProgress;
  for (const std::string& file : files) {
    std::optional<Product> fileProduct = product;
    if (productOption->count() == 0) {
      try {
        fileProduct = quarvel::DetectProduct(file);
      } catch (const std::exception&) {
        // Unreadable: the run reports it, in list order, as it reports any unreadable file.
        fileProduct = Product::Topo;
      }
    }
    if (!fileProduct) {
      std::cerr << "error: " << file
                << " holds no OS MasterMap feature to tell its product by; name the product "
                   "with --product topo, address or itn\n";
      return kExitUsage;
    }
    settings.files.push_back({file, *fileProduct});
  }
  settings.outputDirectory = outputDir;
  settings.departedMembers = departedMembers;
  settings.charset = charset;
  settings.jobs = jobs;

  quarvel::BatchOutcome outcome;
  if (merging) {
    std::optional<quarvel::MergeSettings> merge = MergeOf(settings, mergeName, productOption);
    if (!merge) return kExitUsage;
    if (!updating && !replace && MergeWouldReplace(*merge)) return kExitUsage;
    if (updating) {
      const std::optional<quarvel::UpdateSettings> update =
          UpdateOf(*merge, productOption->count() > 0);
      if (!update) return kExitUsage;
      const quarvel::UpdateOutcome updated = quarvel::RunUpdate(*update, host);
      if (!updated.run.completed) return kExitFailed;
      PrintUpdateStatistics(updated.stats, updated.run.resultText);
      if (!std::cout.flush()) {
        std::cerr << "error: cannot write the statistics to standard output\n";
        return kExitFailed;
      }
      return 0;
    }
    outcome = quarvel::RunMerge(*merge, host);
  } else {
    outcome = quarvel::RunBatch(settings, host);
  }
  if (!outcome.run.completed) return kExitFailed;
  PrintStatistics(outcome.stats, departedMembers, merging, outcome.run.resultText);
  PrintProductNote(outcome.run.productNote);
  if (!std::cout.flush()) {
    std::cerr << "error: cannot write the statistics to standard output\n";
    return kExitFailed;
  }
  return outcome.run.closeFailed ? kExitFailed : 0;
}

}  // namespace

// What the run does not report itself (no memory, a failing system call outside a file's
// conversion) ends in a message and the failure status rather than an abort.
static int RunGuarded(int argc, char** argv) {
  const quarvel::ConsoleStreams console;
  try {
    return RunCommandLine(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "error: " << error.what() << '\n';
  } catch (...) {
    std::cerr << "error: the run stopped on an unexpected failure\n";
  }
  return kExitFailed;
}

#ifdef _WIN32
// Windows hands the arguments over as UTF-16 (built with -municode); from here on they are
// UTF-8, as every name inside the program is.
int wmain(int argc, wchar_t** wideArgv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(quarvel::Utf8OfWide(wideArgv[i]));
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return RunGuarded(argc, argv.data());
}
#else
int main(int argc, char** argv) { return RunGuarded(argc, argv); }
#endif
