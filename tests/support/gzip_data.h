// Gzip files made in the test, so the decompressor is checked against the same bytes plain.
#pragma once

#include <string>
#include <vector>

namespace quarvel::test {

// One gzip member per part, written one after the other as pigz or bgzip do.
std::string GzipMembers(const std::vector<std::string>& parts);

// Splits data into count nearly equal parts (cut anywhere, inside a line or a CR LF too).
std::vector<std::string> SplitInto(const std::string& data, std::size_t count);

}  // namespace quarvel::test
