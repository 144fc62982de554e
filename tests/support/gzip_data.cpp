/*
 * Makes compressed input in memory with zlib. SplitInto cuts the data and GzipMembers compresses
 * each part with a fresh stream, so every member has its own header and trailer.
 */
#include "support/gzip_data.h"

#include <zlib.h>

#include <stdexcept>

namespace quarvel::test {

std::string GzipMembers(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) {
    z_stream stream{};
    // 15 bits of window plus 16: write the gzip wrapper.
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error("deflateInit2 failed");
    }
    // With room for the worst case, a single deflate call with Z_FINISH can reach Z_STREAM_END;
    // the surplus is cut off below.
    std::string member(deflateBound(&stream, static_cast<uLong>(part.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.data()));
    stream.avail_in = static_cast<uInt>(part.size());
    stream.next_out = reinterpret_cast<Bytef*>(member.data());
    stream.avail_out = static_cast<uInt>(member.size());
    const int status = deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) throw std::runtime_error("deflate failed");
    member.resize(stream.total_out);
    out += member;
  }
  return out;
}

std::vector<std::string> SplitInto(const std::string& data, std::size_t count) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t i = 1; i <= count; ++i) {
    // Cutting at size * i / count makes the last cut fall on the end: 10 bytes in 3 parts are cut
    // at 3, 6 and 10. With fewer bytes than parts, some parts are empty.
    const std::size_t to = data.size() * i / count;
    parts.push_back(data.substr(from, to - from));
    from = to;
  }
  return parts;
}

}  // namespace quarvel::test
