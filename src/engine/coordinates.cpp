// Turning GML coordinate text into MIF vertex lines. Coordinates are copied as text, never
// converted to numbers, so nothing is rounded or re-formatted.
#include "engine/conversion.h"
#include "mif/mif_format.h"

namespace quarvel {

namespace {

constexpr std::string_view kCoordinatesTag = "<gml:coordinates>";
constexpr std::int64_t kSpillBatch = 1000;
constexpr int kReadAheadLines = 3;
constexpr std::size_t kPointTagPosition = 31;  // after "<gml:Point srsName='osgb:BNG'>"

// Blank, tab, CR or LF, tested as one bit of a mask: this runs for every byte of coordinates.
bool IsTupleSeparator(char c) {
  constexpr std::uint64_t kSeparators = (std::uint64_t{1} << ' ') | (std::uint64_t{1} << '\t') |
                                        (std::uint64_t{1} << '\r') | (std::uint64_t{1} << '\n');
  const auto code = static_cast<unsigned char>(c);
  return code <= ' ' && ((kSeparators >> code) & 1) != 0;
}

}  // namespace

void VertexSink::Add(std::string_view tuple) {
  if (spill != nullptr && buffered == kSpillBatch) {
    spill->Write(text);
    text.clear();
    buffered = 0;
    spilled = true;
  }
  // The vertex line is the tuple with its first comma made a blank (as AppendVertex does),
  // written in place to save the appends of its three parts.
  const std::size_t at = text.size();
  text.append(tuple).append("\r\n");
  const std::size_t comma = tuple.find(',');
  if (comma != std::string_view::npos) text[at + comma] = ' ';
  ++buffered;
  ++count;
}

void Conversion::CountCoordinatePair() {
  if (++ConversionStats.coordinatePairs % 10 == 0) {
    Host.CoordinatesRead(ConversionStats.coordinatePairs);
  }
}

void Conversion::ReadCoordinatesOnLine(std::string_view text, VertexSink& sink) {
  text = text.substr(0, text.find('<'));
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && IsTupleSeparator(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsTupleSeparator(text[i])) ++i;
    if (i == start) return;
    sink.Add(text.substr(start, i - start));
    if (sink.countsPairs) CountCoordinatePair();
  }
}

void Conversion::ReadCoordinates(std::string_view text, VertexSink& sink) {
  ReadCoordinatesOnLine(text, sink);
  if (text.find('<') != std::string_view::npos) return;
  for (;;) {
    const std::string_view next = PeekLine();
    if (!next.empty() && next.front() == '<') return;
    text = AdvanceLine();
    ReadCoordinatesOnLine(text, sink);
    if (text.find('<') != std::string_view::npos) return;
  }
}

void Conversion::ReadBoundaryCoordinates(std::string_view boundaryLine, VertexSink& sink) {
  std::string_view search = boundaryLine;
  for (int ahead = 0;
       ahead < kReadAheadLines && search.find(kCoordinatesTag) == std::string_view::npos; ++ahead) {
    search = AdvanceLine();
  }
  const std::size_t tag = search.find(kCoordinatesTag);
  if (tag == std::string_view::npos) {
    // No coordinates element within reach: the text is whatever the last line read holds.
    ReadCoordinatesOnLine(search, sink);
    return;
  }
  ReadCoordinates(search.substr(tag + kCoordinatesTag.size()), sink);
}

bool Conversion::ReadPointCoordinates(std::string_view line, std::string& point) {
  if (!SliceEquals(line, 1, kCoordinatesTag) &&
      !SliceEquals(line, kPointTagPosition, kCoordinatesTag)) {
    return false;
  }
  VertexSink tuples(RingBuffer);
  tuples.countsPairs = false;
  ReadCoordinates(line.substr(line.find(kCoordinatesTag) + kCoordinatesTag.size()), tuples);
  point.assign(std::string_view(RingBuffer).substr(0, RingBuffer.find('\r')));
  return true;
}

}  // namespace quarvel
