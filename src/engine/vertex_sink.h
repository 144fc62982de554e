// Where the vertex lines of a ring or line go while its coordinates are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarvel {

class OutputFile;

// Where the vertex lines of one ring or line go: a text buffer ("x y" CR LF per vertex), and
// for a ring that may outgrow memory, a spill file that takes full batches of it.
struct VertexSink {
  explicit VertexSink(std::string& buffer, OutputFile* spillFile = nullptr)
      : text(buffer), spill(spillFile) {
    text.clear();
  }
  std::string& text;
  OutputFile* spill;
  std::int64_t count = 0;     // vertices of the ring in all
  std::int64_t buffered = 0;  // vertices in text
  bool spilled = false;       // some vertices went to spill
  bool countsPairs = true;    // single points are not counted as coordinate pairs
  bool anyComma = false;      // some tuple held a comma
  // A pair split by blanks or a line end ("x, y", "x ,y") is one vertex: the last vertex line
  // waits for the rest of its pair, after its comma or for a token that begins with one.
  enum class OpenPair { No, AfterComma, ForComma };
  OpenPair open = OpenPair::No;
  // Blanks trimmed from the end of an open vertex line, put back when its pair goes on.
  std::size_t trimmedBlanks = 0;
  // Moves the full batch in text to spill.
  void SpillBatch();
  void Reset() {
    text.clear();
    count = buffered = 0;
    spilled = false;
    anyComma = false;
    open = OpenPair::No;
    trimmedBlanks = 0;
  }
};

}  // namespace quarvel
