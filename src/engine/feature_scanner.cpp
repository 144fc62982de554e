// The feature scanner: walks the lines of the current file, recognises the first line of
// every feature of the chosen product by fixed character positions, and hands the feature to
// its translator, which reads on by itself up to its member's end tag.
#include <algorithm>
#include <limits>
#include <span>

#include "engine/conversion.h"
#include "engine/feature_keeper.h"
#include "engine/product_detection.h"
#include "input/byte_kernels.h"
#include "input/conversion_error.h"

namespace quarvel {

namespace {

constexpr std::int64_t kProgressStep = 4096;

}  // namespace

// Some deliveries close the collection on the line of the last element before it
// ("...</osgb:boundedBy></osgb:FeatureCollection>"): the end tag counts wherever it stands.
bool EndsCollection(std::string_view line, const GmlLayout& layout) {
  return line.size() >= layout.collectionEnd.size() &&
         FindText(line, layout.collectionEnd) != std::string_view::npos;
}

std::optional<Product> ProductOfLine(std::string_view line) {
  for (const ProductDescription& product : Products()) {
    const std::size_t nameStart = product.layout->nameStart;
    const bool tells = product.memberLine.empty()
                           ? std::any_of(product.features.begin(), product.features.end(),
                                         [line, nameStart](const FeatureDescription& feature) {
                                           return SliceEquals(line, nameStart, feature.name);
                                         })
                           : SliceEquals(line, nameStart, product.memberLine);
    if (tells) return product.product;
  }
  return std::nullopt;
}

std::optional<Product> DetectProduct(const std::string& path) {
  return DetectProduct(OpenByteSource(path));
}

std::optional<Product> DetectProduct(std::unique_ptr<ByteSource> source) {
  LineSource lines(std::move(source));
  for (std::int64_t index = 0;; ++index) {
    std::optional<std::string_view> line = lines.Line(index);
    if (!line) return std::nullopt;
    if (std::optional<Product> product = ProductOfLine(TrimLeft(*line))) return product;
    lines.Release(index + 1);
  }
}

bool Conversion::ScanOnOneCore() {
  if (Settings.merge == nullptr) return false;
  // A file whose kept features depend on the order they are met in is scanned in that order.
  // The chunks of a delivery are small: starting the workers and their buffers for each costs
  // more than the second core gives.
  constexpr std::uint64_t kWorthParts = std::uint64_t{64} << 20;
  return Settings.merge->NeedsOrder(fileIndex_) ||
         SourceLines->Source().FileBytesTotal() < kWorthParts;
}

void Conversion::ScanPartsOf(const Conversion& whole) {
  ProductType = whole.ProductType;
  Settings.departedMembers = whole.Settings.departedMembers;
  Settings.charset = whole.Settings.charset;
  Settings.lineLimit = whole.Settings.lineLimit;
  encodeText_ = whole.encodeText_;
  Settings.mergeName = whole.Settings.mergeName;
  Settings.merge = whole.Settings.merge;
  fileIndex_ = whole.fileIndex_;
  // A part reads what the product made of the whole file.
  ProductFileState = whole.ProductFileState;
  for (OutputFile& file : OutputFileSet_) file.CreateInMemory();
}

bool Conversion::KeepMergedFeature() {
  if (Settings.merge->Keep(*this, fileIndex_)) return true;
  ++ConversionStats.duplicatesDropped;
  return false;
}

void FeatureContext::FileEndsInsideFeature() {
  throw ConversionError("the file ends inside a feature");
}

void Conversion::ReportProgress() {
  const ByteSource& source = SourceLines->Source();
  ReportProgress(source.FileBytesRead(), source.FileBytesTotal());
}

void Conversion::ReportProgress(std::uint64_t bytesRead, std::uint64_t bytesTotal) {
  const double fraction = lineCountKnown_ && lineCount_ > 0
                              ? static_cast<double>(LineCursor) / static_cast<double>(lineCount_)
                          : bytesTotal > 0
                              ? static_cast<double>(bytesRead) / static_cast<double>(bytesTotal)
                              : 0.0;
  Host.Progress(LineCursor, lineCount_, fraction);
}

void Conversion::ScanFeatures() {
  Host.StageChanged(RunStage::ScanStarted, {});
  ConversionStats.departedMembers = 0;
  ConversionStats.coordinatePairs = 0;
  if (lineCountKnown_) ConversionStats.linesRead += lineCount_;
  linesUncounted_ = !lineCountKnown_;
  nextProgressLine_ = 0;

  if (Settings.scanStrategy != nullptr && !ScanOnOneCore()) {
    Settings.scanStrategy->ScanToEnd(*this);
  } else {
    ScanLines();
  }

  if (linesUncounted_) {
    ConversionStats.linesRead += SourceLines->CountAllLines();
    linesUncounted_ = false;
  }
  Host.StageChanged(RunStage::ClosingFiles, "Closing files...please wait");
  SourceLines.reset();
}

bool Conversion::ScanLines() {
  const ProductDescription& product = DescriptionOf(ProductType);
  const std::span<const FeatureDescription> features = product.features;
  const std::string_view memberLine = product.memberLine;
  const GmlLayout& layout = *product.layout;
  const std::size_t nameStart = layout.nameStart;
  // At most one element's name stands on a line.
  const auto translateFeatureOn = [&](std::string_view line) {
    for (const FeatureDescription& feature : features) {
      if (SliceEquals(line, nameStart, feature.name)) {
        feature.translate(*this, feature);
        return;
      }
    }
  };
  for (;;) {
    if (SourceLines->AtStop(LineCursor)) return false;
    if (stopRequested_.load(std::memory_order_relaxed)) {
      throw ConversionError("the conversion was stopped");
    }
    std::optional<std::string_view> raw = SourceLines->Line(LineCursor);
    if (!raw) {
      throw ConversionError("the file ends without " + std::string(layout.collectionEnd));
    }
    std::string_view line = TrimLeft(*raw);
    // The end and departed-member tests look at the line the pass started on (for a network
    // member the line after it); they are made now, before a translator reads on.
    bool atEnd = EndsCollection(line, layout);
    bool departed = StartsDepartedMember(line, layout);

    if (memberLine.empty()) {
      translateFeatureOn(line);
    } else if (SliceEquals(line, nameStart, memberLine)) {
      ++LineCursor;
      SourceLines->Release(LineCursor);
      std::optional<std::string_view> member = SourceLines->Line(LineCursor);
      if (!member) throw ConversionError("the file ends inside a feature");
      line = TrimLeft(*member);
      atEnd = EndsCollection(line, layout);
      departed = StartsDepartedMember(line, layout);
      translateFeatureOn(line);
    }
    if (departed) WriteDepartedMember();

    ++LineCursor;
    SourceLines->Release(LineCursor);
    if (LineCursor >= nextProgressLine_ || atEnd) {
      nextProgressLine_ = LineCursor + kProgressStep;
      ReportProgress();
    }
    if (atEnd) return true;
  }
}

bool StartsDepartedMember(std::string_view line, const GmlLayout& layout) {
  return SliceEquals(line, layout.nameStart, layout.departedMember);
}

std::string_view DepartedMemberToid(std::string_view line, const GmlLayout& layout) {
  const std::string_view toid = line.size() > layout.departedToidColumn
                                    ? line.substr(layout.departedToidColumn, layout.toidWidth)
                                    : std::string_view{};
  return toid.substr(0, toid.find('\''));
}

void Conversion::WriteDepartedMember() {
  // A merged set's departed members are listed once each, when the set is complete.
  const GmlLayout& layout = *DescriptionOf(ProductType).layout;
  if (Settings.merge != nullptr) {
    Settings.merge->DepartedMember(DepartedMemberToid(CurrentLine(), layout));
  }
  if (!Settings.departedMembers || Merging()) return;
  FeatureRecord.TOID.assign(DepartedMemberToid(CurrentLine(), layout));
  File(OutputSlot::DepartedMembers).WriteLine(FeatureRecord.TOID);
  ++ConversionStats.departedMembers;
}

}  // namespace quarvel
