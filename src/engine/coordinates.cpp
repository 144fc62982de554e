// Turning GML coordinate text into MIF vertex lines. Coordinates are copied as text, never
// converted to numbers, so nothing is rounded or re-formatted.
#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/feature_context.h"
#include "input/byte_kernels.h"
#include "mif/mif_format.h"

namespace quarvel {

namespace {

constexpr std::int64_t kSpillBatch = 1000;
constexpr std::size_t kInitialRoom = std::size_t{64} << 10;
constexpr int kReadAheadLines = 3;
constexpr std::size_t kPointTagPosition = kMasterMapLayout.pointCoordinatesPosition;

// Completes the last vertex line of text (which ends at written with CR LF) with the token
// of length bytes at token, the rest of its pair; returns the new end of text. The pair reads
// as its tokens joined by one blank would read on one line: "x, y" and "x,<line end>y" both
// give "x  y". The room after written must hold length + trimmedBlanks + 2 more bytes.
std::size_t CompletePair(char* text, std::size_t written, const char* token, std::size_t length,
                         VertexSink& sink) {
  std::size_t end = written - 2;  // over the CR LF
  const bool commaLed = sink.open == VertexSink::OpenPair::ForComma;
  for (; sink.trimmedBlanks > 0; --sink.trimmedBlanks) text[end++] = ' ';
  text[end++] = ' ';
  std::memcpy(text + end, token, length);
  if (commaLed) text[end] = ' ';  // the pair's comma
  end += length;
  sink.open = VertexSink::OpenPair::No;
  if (commaLed && length == 1) {
    // A lone comma ("x , y"): the pair still waits for its y, and a vertex line keeps no
    // trailing blank meanwhile.
    sink.open = VertexSink::OpenPair::AfterComma;
    sink.trimmedBlanks = 2;
    end -= 2;
  }
  text[end] = '\r';
  text[end + 1] = '\n';
  return end + 2;
}

}  // namespace

void FeatureContext::CountCoordinatePairs(std::int64_t added) {
  std::int64_t& pairs = ConversionStats.coordinatePairs;
  for (std::int64_t reached = (pairs / 10 + 1) * 10; reached <= pairs + added; reached += 10) {
    Host.CoordinatesRead(reached);
  }
  pairs += added;
}

bool FeatureContext::ReadCoordinatesOnLine(std::string_view text, VertexSink& sink) {
  if (SourceLines->LineContinues(LineCursor)) [[unlikely]] {
    return ReadCoordinatesInPieces(text, sink);
  }
  std::size_t unread = 0;
  return ReadTuples(text, sink, false, unread);
}

bool FeatureContext::ReadCoordinatesInPieces(std::string_view text, VertexSink& sink) {
  // Vertices of a line too long to hold are not held either: they go to the spill file, and
  // a list that has none to go to is refused with its line.
  if (sink.spill == nullptr) SourceLines->RefuseLongLine();
  for (;;) {
    const bool continues = SourceLines->LineContinues(LineCursor);
    std::size_t unread = 0;
    if (ReadTuples(text, sink, continues, unread)) {
      // Whatever follows the list on its line is passed over, as on a line held whole.
      SourceLines->SkipRestOfLine();
      return true;
    }
    if (!continues) return false;
    text = SourceLines->NextPiece(unread);
  }
}

bool FeatureContext::ReadTuples(std::string_view text, VertexSink& sink, bool lineGoesOn,
                                std::size_t& unread) {
  const std::size_t tagStart = text.find('<');
  text = text.substr(0, tagStart);
  // A tuple that runs to the end of a piece of a line may run on into the next piece.
  const bool lastMayGoOn = lineGoesOn && tagStart == std::string_view::npos;
  const char* p = text.data();
  const char* const end = p + text.size();
  // A tuple's vertex line is the tuple, its first comma made a blank, and a line end. The
  // lines are written straight into room made ahead, which grows by doubling (a ring of a
  // million vertices may stand on one line).
  VertexText& out = sink.text;
  std::size_t written = out.size();
  // The room and the sink's counts are kept in locals while the tuples are read: every byte
  // stored through a char pointer might otherwise have changed them, and they would be read
  // again from memory after each. A tuple of twenty bytes and its separator give a vertex
  // line of 22: a first room an eighth over the text mostly does without growing.
  char* room =
      out.Room(written, std::min(text.size() + text.size() / 8 + kTupleCopy, kInitialRoom));
  std::size_t roomSize = out.RoomSize();
  auto makeRoom = [&](std::size_t bytes) {
    if (roomSize - written < bytes) [[unlikely]] {
      room = out.Room(written, bytes);
      roomSize = out.RoomSize();
    }
  };
  OutputFile* const spill = sink.spill;
  std::int64_t buffered = sink.buffered;
  std::int64_t added = 0;
  VertexSink::OpenPair open = sink.open;
  bool anyComma = false;
  for (;;) {
    while (p != end && IsTupleSeparator(*p)) ++p;
    if (p == end) break;
    const char* comma = nullptr;
    const char* const tupleEnd = ScanTuple(p, end, comma);
    if (lastMayGoOn && tupleEnd == end) {
      unread = static_cast<std::size_t>(end - p);
      break;
    }
    const auto length = static_cast<std::size_t>(tupleEnd - p);
    if (open != VertexSink::OpenPair::No && (open == VertexSink::OpenPair::AfterComma || *p == ','))
        [[unlikely]] {
      // The rest of the last vertex's pair: the last line is still in text (a batch is
      // spilled only before a new vertex), so it is completed in place.
      anyComma |= comma != nullptr;
      sink.open = open;
      makeRoom(length + sink.trimmedBlanks + 3);
      written = CompletePair(room, written, p, length, sink);
      open = sink.open;
      p = tupleEnd;
      continue;
    }
    if (spill != nullptr && buffered == kSpillBatch) {
      // The batch leaves from the room itself, which keeps its size: a room grown again from
      // nothing would be zeroed again for every batch of a long ring.
      spill->Write(std::string_view(room, written));
      buffered = 0;
      sink.spilled = true;
      written = 0;
    }
    makeRoom(length + kTupleCopy);
    char* line = room + written;
    CopyTuple(line, p, length, end);
    std::size_t kept = length;
    if (comma != nullptr && comma != tupleEnd - 1) [[likely]] {
      line[comma - p] = ' ';
      open = VertexSink::OpenPair::No;
      anyComma = true;
    } else if (comma == nullptr) {
      open = VertexSink::OpenPair::ForComma;
      sink.trimmedBlanks = 0;
    } else {
      // The comma would become a trailing blank, which a vertex line does not keep.
      kept = length - 1;
      open = VertexSink::OpenPair::AfterComma;
      sink.trimmedBlanks = 1;
      anyComma = true;
    }
    line[kept] = '\r';
    line[kept + 1] = '\n';
    written += kept + 2;
    ++buffered;
    ++added;
    p = tupleEnd;
  }
  sink.buffered = buffered;
  sink.count += added;
  sink.open = open;
  sink.anyComma |= anyComma;
  out.SetSize(written);
  if (sink.countsPairs) CountCoordinatePairs(added);
  return tagStart != std::string_view::npos;
}

void FeatureContext::ReadCoordinates(std::string_view text, VertexSink& sink) {
  // A pair never runs on from an earlier coordinates element.
  sink.open = VertexSink::OpenPair::No;
  sink.trimmedBlanks = 0;
  if (ReadCoordinatesOnLine(text, sink)) return;
  for (;;) {
    const std::string_view next = PeekLine();
    if (!next.empty() && next.front() == '<') return;
    if (ReadCoordinatesOnLine(AdvanceLine(), sink)) return;
  }
}

void FeatureContext::ReadBoundaryCoordinates(std::string_view boundaryLine, VertexSink& sink) {
  std::string_view search = boundaryLine;
  for (int ahead = 0;
       ahead < kReadAheadLines && search.find(kCoordinatesTag) == std::string_view::npos; ++ahead) {
    search = AdvanceLine();
  }
  const std::size_t tag = search.find(kCoordinatesTag);
  if (tag == std::string_view::npos) {
    // No coordinates element within reach: the text is whatever the last line read holds.
    sink.open = VertexSink::OpenPair::No;
    sink.trimmedBlanks = 0;
    ReadCoordinatesOnLine(search, sink);
    return;
  }
  ReadCoordinates(search.substr(tag + kCoordinatesTag.size()), sink);
}

bool FeatureContext::ReadPointCoordinates(std::string_view line, std::string& point) {
  if (!SliceEquals(line, 1, kCoordinatesTag) &&
      !SliceEquals(line, kPointTagPosition, kCoordinatesTag)) {
    return false;
  }
  VertexSink tuples(RingBuffer);
  tuples.countsPairs = false;
  ReadCoordinates(line.substr(line.find(kCoordinatesTag) + kCoordinatesTag.size()), tuples);
  const std::string_view vertices = tuples.text;
  const std::size_t firstEnd = vertices.find('\r');
  point.assign(vertices.substr(0, firstEnd));
  if (!tuples.anyComma && tuples.count >= 2) {
    // A pair written without a comma ("x y") keeps both of its numbers.
    const std::string_view second = vertices.substr(firstEnd + 2);
    point.append(" ").append(second.substr(0, second.find('\r')));
  } else if (tuples.count == 1 && tuples.open == VertexSink::OpenPair::AfterComma) {
    // A point's text loses its trailing blanks before its comma becomes one, so a pair cut
    // short after its comma ("x,") keeps that blank, unlike a vertex line.
    point.append(tuples.trimmedBlanks, ' ');
  }
  return true;
}

}  // namespace quarvel
