// The conversion run: every listed file is loaded, named, given its layer files with their
// headers, scanned and closed; one failure ends the whole run with one message.
#include <algorithm>
#include <cctype>
#include <span>
#include <system_error>

#include "engine/conversion.h"
#include "engine/departed_list.h"
#include "engine/feature_keeper.h"
#include "engine/file_list.h"
#include "engine/output_paths.h"
#include "engine/product_detection.h"
#include "input/conversion_error.h"
#include "input/native_path.h"

namespace quarvel {

namespace {

constexpr std::size_t kLongNameLimit = 30;

// A large ring's batches are written to the spill file, read back whole and emptied for every
// region: holding up to a megabyte, rings of up to about 45 000 vertex lines do all that
// without reaching the disk (the file stays empty there), where 64 kB sent most of them
// through a write, a read back and a reopening. The buffer grows only in a run that meets
// such a ring.
constexpr std::size_t kSpillBufferSize = std::size_t{1} << 20;

}  // namespace

Conversion::Conversion(ConversionHost& host) : FeatureContext(host) {}

Conversion::~Conversion() {
  for (OutputFile& file : OutputFileSet_) file.CloseQuietly();
}

void Conversion::ResetRunTotals() {
  for (const CounterRule& rule : kCounterRules) {
    if (rule.zeroedByNewFile) ConversionStats.*rule.counter = 0;
  }
}

RunOutcome Conversion::ConvertFiles() {
  RunOutcome outcome;
  closeFailed_ = false;
  stopRequested_.store(false, std::memory_order_relaxed);
  givenNames_.clear();
  if (Settings.files.empty()) {
    Host.Message(MessageKind::Error, "GML file(s) not selected!");
    return outcome;
  }
  Settings.outputDirectory = CheckedOutputDirectory(Host, Settings.outputDirectory);
  for (std::size_t index = 0; index < Settings.files.size(); ++index) {
    fileIndex_ = Settings.mergeFileOffset + static_cast<std::uint32_t>(index);
    CurrentFile = Settings.files[index];
    try {
      ConvertOneFile();
      if (Merging() && index + 1 == Settings.files.size()) FinishMergedSet();
    } catch (const ConversionError& error) {
      return Failed(outcome, error.what(), error.LineNumber());
    } catch (const std::exception& error) {
      // Anything else (memory exhausted, a file system fault) ends the run the same way.
      return Failed(outcome, error.what(), 0);
    }
  }
  outcome.completed = true;
  outcome.closeFailed = closeFailed_;
  outcome.resultText = ConversionStats.coordinatePairs == 0
                           ? std::string(DescriptionOf(ProductType).noObjectsText)
                           : std::string("Files closed - translation complete");
  if (ConversionStats.coordinatePairs == 0) outcome.productNote = ProductNote();
  Host.StageChanged(RunStage::Completed, outcome.resultText);
  return outcome;
}

std::string Conversion::ProductNote() const {
  // Read again only for a run that found nothing, which is quick to tell why.
  std::optional<Product> found;
  try {
    found = DetectProduct(OpenInput(CurrentFile));
  } catch (const std::exception&) {
    return {};
  }
  if (!found || *found == ProductType) return {};
  const ProductDescription& product = DescriptionOf(*found);
  return "The first feature of " + CurrentFile + " belongs to the " + std::string(product.title) +
         ".";
}

void Conversion::ConvertOneFile() {
  if (Settings.outputDirectory.empty()) Settings.outputDirectory = FolderOf(CurrentFile);
  Host.StageChanged(RunStage::Loading, "Loading file - please wait...");
  LoadSourceLines();
  Host.StageChanged(RunStage::Translating, "Translating  " + CurrentFile);
  ConversionStats.charactersReplaced = 0;
  ChooseTextEncoding();
  SelectProduct();
  // A merged set is one layer set for all the files: made with the first, closed after the
  // last.
  const bool firstOfSet = !Merging() || fileIndex_ == Settings.mergeFileOffset;
  if (firstOfSet) {
    NameOutput();
    CreateOutputFiles();
  }
  if (Settings.merge != nullptr) Settings.merge->FileBegins(*this, fileIndex_);
  // Only a fault met while the lines are scanned belongs to a line of the file.
  scanning_ = true;
  ScanFeatures();
  if (Settings.merge != nullptr) Settings.merge->FileEnds(*this);
  scanning_ = false;
  if (Merging()) {
    ReleaseFileState();
  } else {
    CloseOutputFiles();
  }
  // A file whose features are judged after the run writes features the merge may drop: the
  // merge tells the count of those it keeps.
  if (Settings.merge == nullptr || !Settings.merge->JudgesLater()) ReportReplacedCharacters();
}

std::unique_ptr<ByteSource> Conversion::OpenInput(const std::string& path) const {
  return Settings.inputs != nullptr ? Settings.inputs->Open(path) : OpenByteSource(path);
}

void Conversion::LoadSourceLines() {
  auto source = OpenInput(CurrentFile);
  lineCount_ = 0;
  // A scan in parts counts the lines as it reads them; progress then follows the
  // bytes read, as for compressed input.
  lineCountKnown_ =
      Settings.lineProgress && source->CheapToRescan() && Settings.scanStrategy == nullptr;
  if (lineCountKnown_) {
    auto counting = OpenInput(CurrentFile);
    lineCount_ = CountLines(*counting);
  }
  SourceLines = std::make_unique<LineSource>(std::move(source));
  SourceLines->SetLineLimit(Settings.lineLimit);
  LineCursor = 0;
}

void Conversion::SelectProduct() {
  ProductType = Settings.product;
  PrepareFile();
}

void Conversion::PrepareFile() {
  ReleaseFileState();
  if (const FilePreparer prepare = DescriptionOf(ProductType).prepare) {
    fileState_ = prepare(*this);
    ProductFileState = fileState_.get();
  }
}

void Conversion::ReleaseFileState() {
  ProductFileState = nullptr;
  fileState_.reset();
}

void Conversion::NameOutput() {
  if (Merging()) {
    // The set's name was checked by the front end: a name, never a path.
    OutputBase = DirectoryPrefix(Settings.outputDirectory) + Settings.mergeName;
    return;
  }
  std::string inputName = FileNamePart(CurrentFile);
  std::string name = LayerSetNameOf(inputName);
  if (name.size() > kLongNameLimit) {
    // Each front end words the warning its own way: the window offers a shorter name.
    Host.Message(MessageKind::LongName, name);
    if (IsGzipName(inputName)) inputName.resize(inputName.size() - 3);
    if (std::optional<std::string> shortName = Host.AskShortName(inputName)) {
      RefuseTakenName(*shortName);
      name = *shortName;
    }
  }
  OutputBase = DirectoryPrefix(Settings.outputDirectory) + name;
}

void Conversion::RefuseTakenName(const std::string& name) {
  for (const auto& [given, file] : givenNames_) {
    if (SameLayerSetName(given, name))
      throw ConversionError(LayerSetClashText(file, CurrentFile, name));
  }
  for (const std::string& file : Settings.files) {
    if (file != CurrentFile && SameLayerSetName(LayerSetNameOf(FileNamePart(file)), name)) {
      throw ConversionError(LayerSetClashText(CurrentFile, file, name));
    }
  }
  givenNames_.emplace_back(name, CurrentFile);
}

void Conversion::CreateOutputFiles() {
  const std::span<const OutputFileName> files = OutputFilesOf(ProductType);
  // In memory, the files take the blocks of an earlier file's, in creation order.
  auto create = [this](OutputSlot slot, std::string_view suffix, std::size_t block) {
    OutputFile& output = File(slot);
    if (Settings.memoryOutputs == nullptr) {
      output.Create(OutputPath(suffix), FinishedPath(suffix),
                    slot == OutputSlot::Spill ? kSpillBufferSize : OutputFile::kBufferSize);
      return;
    }
    std::vector<TextBlock>& blocks = *Settings.memoryOutputs;
    if (blocks.size() <= block) blocks.resize(block + 1);
    output.CreateInMemory();
    output.TakeContent(blocks[block], 0);
  };
  unfinishedSet_ = Settings.memoryOutputs == nullptr;
  if (unfinishedSet_) RefuseFoldersInTheWay();
  for (std::size_t i = 0; i < files.size(); ++i) create(files[i].slot, files[i].suffix, i);
  const std::span<const LayerDescription> layers = DescriptionOf(ProductType).layers;
  for (std::size_t place = 0; place < layers.size(); ++place) {
    layers[place].writeHeader(Mif(LayerPlace(place)), MifCharset());
  }
  // A merged set lists its departed members, each once, when it is complete.
  if (ListsDepartedPerFile()) {
    create(OutputSlot::DepartedMembers, kDepartedMembersSuffix, files.size());
    File(OutputSlot::DepartedMembers).WriteLine(kDepartedMembersHeading);
  }
}

void Conversion::TakeOutputs(std::vector<TextBlock>& blocks) {
  const std::span<const OutputFileName> files = OutputFilesOf(ProductType);
  blocks.resize(files.size() + (ListsDepartedPerFile() ? 1 : 0));
  for (std::size_t i = 0; i < files.size(); ++i) File(files[i].slot).TakeContent(blocks[i], 0);
  if (ListsDepartedPerFile())
    File(OutputSlot::DepartedMembers).TakeContent(blocks[files.size()], 0);
}

std::string Conversion::FinishedPath(std::string_view suffix) const {
  return OutputBase + std::string(suffix);
}

void Conversion::RefuseFoldersInTheWay() const {
  // Seen now, a folder under a layer file's name fails the file before anything is written,
  // rather than once its files are complete.
  auto refuse = [this](std::string_view suffix) {
    if (IsDirectoryAt(FinishedPath(suffix))) {
      throw ConversionError("cannot create " + FinishedPath(suffix) + ": " +
                            std::generic_category().message(EISDIR));
    }
  };
  for (const OutputFileName& file : OutputFilesOf(ProductType)) refuse(file.suffix);
  if (Settings.departedMembers) refuse(kDepartedMembersSuffix);
}

std::string Conversion::OutputPath(std::string_view suffix) const {
  // Written under a name of their own until complete, so that a failed or stopped file leaves
  // nothing that passes for its layers.
  return OutputBase + std::string(suffix) + std::string(kUnfinishedSuffix);
}

void Conversion::FinishMergedSet() {
  if (Settings.departedMembers) {
    OutputFile& list = File(OutputSlot::DepartedMembers);
    list.Create(OutputPath(kDepartedMembersSuffix), FinishedPath(kDepartedMembersSuffix));
    list.WriteLine(kDepartedMembersHeading);
    const std::vector<std::string> none;
    const auto& toids = Settings.departedList != nullptr ? Settings.departedList->Toids() : none;
    for (const std::string& toid : toids) list.WriteLine(toid);
    ConversionStats.departedMembers = static_cast<std::int64_t>(toids.size());
  }
  CloseOutputFiles();
  if (closeFailed_) throw ConversionError("the merged layer set could not be closed completely");
  if (Settings.memoryOutputs != nullptr) return;  // handed over by TakeOutputs
  auto give = [this](std::string_view suffix) {
    RenameFile(OutputPath(suffix), OutputBase + std::string(suffix));
  };
  for (const OutputFileName& file : OutputFilesOf(ProductType)) give(file.suffix);
  if (Settings.departedMembers) give(kDepartedMembersSuffix);
  unfinishedSet_ = false;
}

std::vector<std::string_view> Conversion::SetSuffixes() const {
  std::vector<std::string_view> suffixes;
  for (const OutputFileName& file : OutputFilesOf(ProductType)) suffixes.push_back(file.suffix);
  if (Settings.departedMembers) suffixes.push_back(kDepartedMembersSuffix);
  return suffixes;
}

void Conversion::GiveFinishedNames() {
  const std::vector<std::string_view> suffixes = SetSuffixes();
  for (std::size_t i = 0; i < suffixes.size(); ++i) {
    std::error_code error;
    RenameFile(OutputPath(suffixes[i]), FinishedPath(suffixes[i]), error);
    if (!error) continue;
    // Half a set named would pass for all of it.
    for (std::size_t given = 0; given < i; ++given) RemoveFile(FinishedPath(suffixes[given]));
    throw ConversionError("cannot write " + FinishedPath(suffixes[i]) + ": " + error.message());
  }
  unfinishedSet_ = false;
}

void Conversion::RemoveUnfinishedSet() noexcept {
  if (!unfinishedSet_) return;
  unfinishedSet_ = false;
  for (std::string_view suffix : SetSuffixes()) RemoveFile(OutputPath(suffix));
}

void Conversion::CloseOutputFiles() {
  std::vector<OutputSlot> unclosed;  // not closed whole
  auto closeOne = [&](OutputSlot slot) {
    try {
      File(slot).Close();
    } catch (const ConversionError&) {
      unclosed.push_back(slot);
    }
  };
  for (const OutputFileName& file : OutputFilesOf(ProductType)) closeOne(file.slot);
  ReleaseFileState();
  if (Settings.departedMembers) closeOne(OutputSlot::DepartedMembers);
  const bool failed = !unclosed.empty();
  // A file's set takes its names whole or not at all; a merged set once its last file is in.
  if (!Merging()) {
    if (failed) {
      RemoveUnfinishedSet();
    } else if (unfinishedSet_) {
      GiveFinishedNames();
    }
  }
  if (failed) {
    closeFailed_ = true;
    Host.Message(MessageKind::Error, "Error closing file(s).");
  }
}

RunOutcome Conversion::Failed(RunOutcome& outcome, const std::string& what,
                              std::int64_t lineNumber) {
  std::string cause = what;
  if (lineNumber > 0) {
    cause = "Line " + std::to_string(lineNumber) + ": " + cause;
  } else if (scanning_) {
    cause = "Line " + std::to_string(LineCursor + 1) + ": " + cause;
  }
  FailFile(cause);
  RemoveUnfinishedSet();
  outcome.failedFile = CurrentFile;
  outcome.failureCause = cause;
  outcome.closeFailed = closeFailed_;
  return outcome;
}

void Conversion::FailFile(const std::string& cause) {
  // A plain file's lines were all counted when its scan began; a compressed file's are
  // counted now, as far as it can be read, so that the run totals do not depend on the
  // packing. A stopped run does not wait for that.
  if (linesUncounted_ && SourceLines && !stopRequested_.load(std::memory_order_relaxed)) {
    try {
      ConversionStats.linesRead += SourceLines->CountAllLines();
    } catch (const ConversionError&) {
      // The rest of the file cannot be read: its lines stay uncounted.
    }
  }
  linesUncounted_ = false;
  scanning_ = false;
  SourceLines.reset();
  for (OutputFile& file : OutputFileSet_) file.CloseQuietly();
  ReleaseFileState();
  std::string message = std::string(kUnableToContinue) + CurrentFile + "\n" + cause;
  if (!Merging()) message += "\n" + std::string(kLayersNotWritten);
  Host.Message(MessageKind::Error, message);
  Host.StageChanged(RunStage::Failed, cause);
}

}  // namespace quarvel
