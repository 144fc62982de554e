// Where the vertex lines of a ring or line go while its coordinates are read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel {

class OutputFile;

// The vertex lines of one ring or line: the first size() bytes of a room that outlives it. The
// room is a string whose size is the room's, not the text's: a string grows only by filling
// its new bytes, so a room emptied for every ring and grown again zeroed as many bytes as the
// ring's text. Kept at its size, it is filled only when it grows past the longest text met.
class VertexText {
 public:
  explicit VertexText(std::string& room) : room_(room) {}
  VertexText(const VertexText&) = delete;
  VertexText& operator=(const VertexText&) = delete;

  operator std::string_view() const { return {room_.data(), size_}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }

  // The room, grown to hold at least bytes more after written when it does not; the text up to
  // written is kept.
  char* Room(std::size_t written, std::size_t bytes) {
    if (room_.size() - written < bytes) room_.resize(std::max(2 * room_.size(), written + bytes));
    return room_.data();
  }
  std::size_t RoomSize() const { return room_.size(); }
  // The text ends at size, within the room.
  void SetSize(std::size_t size) { size_ = size; }

 private:
  std::string& room_;
  std::size_t size_ = 0;
};

// Where the vertex lines of one ring or line go: a text buffer ("x y" CR LF per vertex), and
// for a ring that may outgrow memory, a spill file that takes full batches of it.
struct VertexSink {
  explicit VertexSink(std::string& room, OutputFile* spillFile = nullptr)
      : text(room), spill(spillFile) {}
  VertexText text;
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
