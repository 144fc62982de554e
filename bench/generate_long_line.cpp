// Writes a Topography GML file that is almost all one line, for the benchmark of memory on
// lines longer than any window:
//
//   generate_long_line OUTPUT SIZE coordinates|value|one-line
//
// coordinates: a few short lines and one area whose outer ring is a coordinate list of about
// SIZE bytes on a single line, which converts. value: the same area with a descriptive term
// of SIZE bytes instead, an over-long line that is refused. one-line: the whole file, SIZE
// bytes, without a line end. SIZE takes the suffixes K, M and G (powers of 1000). The file is
// written as it is made, so the generator itself needs little memory. The other lines are
// laid out as in delivered files, one element to a line.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "size_argument.h"

namespace {

using bench::ParseSize;

constexpr std::string_view kHead =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<osgb:FeatureCollection fid='GDS-long-line'>\n"
    "<osgb:topographicMember>\n"
    "<osgb:TopographicArea fid='osgb1000000000000001'>\n"
    "<osgb:featureCode>10021</osgb:featureCode>\n"
    "<osgb:version>1</osgb:version>\n";
constexpr std::string_view kTail =
    "</osgb:TopographicArea>\n"
    "</osgb:topographicMember>\n"
    "</osgb:FeatureCollection>\n";

class Writer {
 public:
  explicit Writer(std::FILE* file) : file_(file) {}
  ~Writer() { Flush(); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void Put(std::string_view text) {
    buffer_.append(text);
    written_ += text.size();
    if (buffer_.size() >= kFlushAt) Flush();
  }
  std::uint64_t Written() const { return written_; }
  bool Flush() {
    const bool ok = std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size();
    buffer_.clear();
    return ok;
  }

 private:
  static constexpr std::size_t kFlushAt = std::size_t{1} << 20;
  std::FILE* file_;
  std::string buffer_;
  std::uint64_t written_ = 0;
};

// Tuples of a ring that wanders and comes back: "x,y " with millimetre digits.
void PutRing(Writer& out, std::uint64_t bytes) {
  const std::uint64_t end = out.Written() + bytes;
  std::string tuple;
  std::uint64_t step = 0;
  while (out.Written() < end) {
    const std::uint64_t x = 437000000 + (step * 7919) % 100000;
    const std::uint64_t y = 115000000 + (step * 104729) % 100000;
    tuple = std::to_string(x / 1000) + '.' + std::to_string(x % 1000 + 1000).substr(1) + ',' +
            std::to_string(y / 1000) + '.' + std::to_string(y % 1000 + 1000).substr(1) + ' ';
    out.Put(tuple);
    ++step;
  }
  out.Put("437000.000,115000.000");
}

void PutRepeated(Writer& out, char c, std::uint64_t bytes) {
  const std::string block(std::size_t{1} << 16, c);
  for (std::uint64_t left = bytes; left > 0;) {
    const std::uint64_t now = left < block.size() ? left : block.size();
    out.Put(std::string_view(block).substr(0, now));
    left -= now;
  }
}

int Usage() {
  std::fputs("usage: generate_long_line OUTPUT SIZE coordinates|value|one-line\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  std::uint64_t size = 0;
  if (!ParseSize(argv[2], size)) return Usage();
  const std::string_view kind = argv[3];
  if (kind != "coordinates" && kind != "value" && kind != "one-line") return Usage();
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  bool ok = true;
  {
    Writer out(file);
    if (kind == "one-line") {
      // The file's lines, their line ends made blanks, then blanks to the size.
      std::string head(kHead);
      head.append("<osgb:descriptiveTerm>x</osgb:descriptiveTerm>");
      std::string tail(kTail);
      for (std::string* text : {&head, &tail}) {
        for (char& c : *text) {
          if (c == '\n') c = ' ';
        }
      }
      out.Put(head);
      const std::uint64_t both = head.size() + tail.size();
      if (size > both) PutRepeated(out, ' ', size - both);
      out.Put(tail);
    } else {
      out.Put(kHead);
      if (kind == "coordinates") {
        out.Put(
            "<osgb:polygon>\n<gml:Polygon srsName='osgb:BNG'>\n<gml:outerBoundaryIs>\n"
            "<gml:LinearRing>\n<gml:coordinates>");
        PutRing(out, size);
        out.Put(
            "</gml:coordinates>\n</gml:LinearRing>\n</gml:outerBoundaryIs>\n</gml:Polygon>\n"
            "</osgb:polygon>\n");
      } else {
        out.Put("<osgb:descriptiveTerm>");
        PutRepeated(out, 'w', size);
        out.Put("</osgb:descriptiveTerm>\n");
      }
      out.Put(kTail);
    }
    ok = out.Flush();
  }
  if (std::fclose(file) != 0 || !ok) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
