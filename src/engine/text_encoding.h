// Telling the character set of an input file's text from its XML declaration.
#pragma once

#include <string>
#include <string_view>

namespace quarvel {

// True when the XML declaration at the start of text (after a byte order mark) names UTF-8
// or names no encoding, or when there is none: XML is UTF-8 unless it says otherwise.
bool DeclaresUtf8(std::string_view text);

class ByteSource;

// DeclaresUtf8 of the first line of an input's bytes. Throws ConversionError when they cannot
// be read.
bool FileDeclaresUtf8(ByteSource& source);

}  // namespace quarvel
