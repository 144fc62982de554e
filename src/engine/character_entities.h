// XML's five predefined character entities, decoded in every text value before it is
// converted to the output's character set, measured or written. MasterMap writes an
// apostrophe, an ampersand or a double quote in a name only as an entity.
#pragma once

#include <string>
#include <string_view>

#include "input/byte_kernels.h"

namespace quarvel {

// Decodes the entities of text from the first "&" on; text holds one.
void DecodeCharacterEntitiesFrom(std::string& text, std::size_t firstAmpersand);

// Replaces every "&amp;", "&apos;", "&quot;", "&lt;" and "&gt;" by its character, in one pass
// from the left: what a replacement puts in is not looked at again, so "&amp;quot;" gives
// "&quot;". Other references ("&nbsp;", "&#39;") stay as they stand. Nearly every value holds
// no "&" and costs one search; the text only ever shrinks, so nothing is allocated.
inline void DecodeCharacterEntities(std::string& text) {
  const std::size_t ampersand = FindChar(text, '&');
  if (ampersand != std::string::npos) DecodeCharacterEntitiesFrom(text, ampersand);
}

// target takes value, decoded, in the storage it already has.
inline void AssignDecoded(std::string& target, std::string_view value) {
  target.assign(value);
  DecodeCharacterEntities(target);
}

}  // namespace quarvel
