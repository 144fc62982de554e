// The four MIF style clauses of the object being written, each written verbatim as a line.
#pragma once

#include <string_view>

namespace quarvel {

// The clauses point into static tables, so choosing a style copies nothing.
struct StyleClauses {
  std::string_view brushClause;
  std::string_view penClause;
  std::string_view symbolClause;
  std::string_view fontClause;
};

}  // namespace quarvel
