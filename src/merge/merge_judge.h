// How two occurrences of one TOID are judged: the one rule of the merge, which the index, the
// one-pass merge and its shortcuts all follow.
#pragma once

#include <cstdint>

namespace quarvel {

// Whether an occurrence at version takes the place of the one held so far (at heldVersion,
// met before it in file order). The higher version outranks; on equal versions the occurrence
// met first stays.
inline bool Outranks(std::int32_t version, std::int32_t heldVersion) {
  return version > heldVersion;
}

}  // namespace quarvel
