// What a translator is handed: the line cursor and the lines around it, the record of the
// feature being read, its style, the layer files it writes, the counts it adds to, and the
// reading of coordinate lists into vertex lines. A translator reaches nothing else of the
// run, so a product's code needs no part of how files are opened, merged or named.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/conversion_host.h"
#include "engine/element_reader.h"
#include "engine/feature_record.h"
#include "engine/layer_columns.h"
#include "engine/layers.h"
#include "engine/line_text.h"
#include "engine/product_state.h"
#include "engine/run_counters.h"
#include "engine/vertex_sink.h"
#include "input/byte_source.h"
#include "input/line_source.h"
#include "mif/current_style.h"
#include "mif/mif_format.h"
#include "mif/output_file.h"
#include "mif/styles.h"

namespace quarvel {

// Where a coordinate list begins.
inline constexpr std::string_view kCoordinatesTag = kMasterMapLayout.coordinatesTag;

class FeatureContext {
 public:
  FeatureContext(const FeatureContext&) = delete;
  FeatureContext& operator=(const FeatureContext&) = delete;

  void ClearFeatureRecord() { FeatureRecord.Clear(); }
  // Starts the record of a feature whose first line is the current line: empty but for its
  // TOID.
  void BeginFeature(const FeatureDescription& feature) {
    ClearFeatureRecord();
    FeatureRecord.TOID.assign(FeatureToid(CurrentLine(), feature.toidStart));
  }
  // False when the feature just read is left out of a merged layer set (another occurrence
  // of its TOID is kept); it is then counted as a dropped duplicate and written nowhere.
  virtual bool KeepFeature() = 0;
  // Converts the text of the feature just read to the output's character set, when the file's
  // text is UTF-8 and the output is Windows-1252.
  virtual void EncodeFeatureText() = 0;
  // Converts one text value to the output's character set, as EncodeFeatureText does the
  // record's.
  virtual void EncodeText(std::string& text) = 0;
  // The current file's bytes from its start, opened anew, for a product's step before the
  // scan: the scan's own reading is left where it is.
  virtual std::unique_ptr<ByteSource> ReopenInput() const = 0;

  // The style of the feature just read.
  void SelectTopoStyle() {
    CurrentStyle = TopoStyle(FeatureRecord.featureCode, FeatureRecord.make, FeatureRecord.theme);
  }
  void SelectRoadStyle() {
    CurrentStyle.penClause = RoadPen(FeatureRecord.descriptiveTerm, FeatureRecord.natureOfRoad);
  }

  // ---- line access shared by the scanner and the translators
  // The line at LineCursor, left-trimmed. Past the last line: the file ends inside a feature.
  std::string_view CurrentLine() { return LineAt(LineCursor); }
  // Adds one to LineCursor and returns that line, left-trimmed.
  std::string_view AdvanceLine() { return Trimmed(SourceLines->MoveTo(++LineCursor)); }
  // The left-trimmed line after LineCursor, without moving.
  std::string_view PeekLine() { return LineAt(LineCursor + 1); }

  // Reads a coordinate list that starts at text (just after "<gml:coordinates>") and runs to
  // the first "<": on following lines too, which are consumed while they do not begin with
  // "<" (a line that does is left for the caller's loop to visit). Every tuple, split at any
  // run of blanks, tabs or line ends, goes to sink as one vertex line and is counted as a
  // coordinate pair.
  void ReadCoordinates(std::string_view text, VertexSink& sink);
  // Like ReadCoordinates, for text that ends at its first "<" or at the end of its line;
  // true when it ends at a "<".
  bool ReadCoordinatesOnLine(std::string_view text, VertexSink& sink);
  // ReadCoordinatesOnLine for a line that comes in pieces (see LineSource::LineContinues).
  bool ReadCoordinatesInPieces(std::string_view text, VertexSink& sink);
  // The tuples of text, up to its first "<"; true when there is one. When lineGoesOn, text
  // is a piece of a longer line, and a tuple that reaches its end is left for the next
  // piece: unread is then its length.
  bool ReadTuples(std::string_view text, VertexSink& sink, bool lineGoesOn, std::size_t& unread);
  // The coordinate text of a ring or line whose element starts on boundaryLine: found on
  // that line or, reading ahead, on one of the three lines after it.
  void ReadBoundaryCoordinates(std::string_view boundaryLine, VertexSink& sink);
  // The coordinates element of a single-point feature (point, text anchor, symbol): line holds
  // "<gml:coordinates>" at its start or at position 31, behind a 30-character tag such as
  // "<gml:Point srsName='osgb:BNG'>". Then the element is read whole, like any other, and its
  // first tuple goes to point as the vertex text "x y" (empty when it holds none), and the
  // result is true. Counts no coordinate pair.
  bool ReadPointCoordinates(std::string_view line, std::string& point);
  // Counts added coordinate pairs, telling the host of every multiple of ten reached.
  void CountCoordinatePairs(std::int64_t added);

  OutputFile& File(OutputSlot slot) { return OutputFileSet_[static_cast<std::size_t>(slot)]; }
  OutputFile& Mif(LayerPlace layer) { return File(MifSlot(layer)); }
  OutputFile& Mid(LayerPlace layer) { return File(MidSlot(layer)); }
  // The row of the feature just read, to layer's .mid; a column of supplied value takes
  // supplied.
  void WriteRow(LayerPlace layer, std::span<const LayerColumn> columns,
                std::string_view supplied = {}) {
    WriteLayerRow(Mid(layer), columns, FeatureRecord, RowBuffer, supplied);
  }
  // The point object of the feature just read, in CurrentStyle's symbol, and its row; counted
  // as a point. emptyLineAfter as for WritePointObject.
  void WritePointFeature(LayerPlace layer, std::span<const LayerColumn> columns,
                         std::string_view point, bool emptyLineAfter) {
    WritePointObject(Mif(layer), point, CurrentStyle.symbolClause, emptyLineAfter, RingBuffer);
    WriteRow(layer, columns);
    ++ConversionStats.pointObjects;
  }

  // The run state a translator reads and writes, under the names it knows it by.
  std::unique_ptr<LineSource> SourceLines;
  std::int64_t LineCursor = 0;
  FeatureFields FeatureRecord;
  StyleClauses CurrentStyle;
  RunCounters ConversionStats;
  ConversionHost& Host;
  // What the product's step before the scan made of the current file (ProductDescription::
  // prepare); null when it has none. Read-only: the parts of a file share their whole's.
  const ProductState* ProductFileState = nullptr;

  // Scratch buffers reused from feature to feature.
  std::string RowBuffer;
  std::string VertexBuffer;
  std::string HoleBuffer;
  std::string RingBuffer;

 protected:
  explicit FeatureContext(ConversionHost& host) : Host(host) {}
  ~FeatureContext() = default;

  // Every line a translator reads passes here, so it is inline; running out of lines is not.
  std::string_view LineAt(std::int64_t index) { return Trimmed(SourceLines->Line(index)); }
  // A line of the feature, left-trimmed; the input has none there when it ended inside it.
  static std::string_view Trimmed(std::optional<std::string_view> line) {
    if (!line) FileEndsInsideFeature();
    return TrimLeft(*line);
  }
  [[noreturn]] static void FileEndsInsideFeature();

  OutputFile OutputFileSet_[static_cast<std::size_t>(OutputSlot::Count)];
};

}  // namespace quarvel
