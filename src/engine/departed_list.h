// The departed members of a delivery, each TOID once, in the order first met.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quarvel {

class DepartedList {
 public:
  void Note(std::string_view toid) {
    if (seen_.emplace(toid).second) order_.emplace_back(toid);
  }
  const std::vector<std::string>& Toids() const { return order_; }

 private:
  std::unordered_set<std::string> seen_;
  std::vector<std::string> order_;
};

}  // namespace quarvel
