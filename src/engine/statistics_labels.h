// The statistics a finished run shows, each a label and the counter it reads: the command
// line prints them and the window fills its labels with them, in this order.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/conversion.h"

namespace quarvel {

struct StatisticsLabel {
  std::string_view text;  // the number follows it directly
  std::int64_t RunCounters::*counter;
};

inline constexpr std::array kStatisticsLabels = {
    StatisticsLabel{"Number of lines read: ", &RunCounters::linesRead},
    StatisticsLabel{"Polygon objects created: ", &RunCounters::polygonObjects},
    StatisticsLabel{"Line objects created: ", &RunCounters::lineObjects},
    StatisticsLabel{"Point objects created: ", &RunCounters::pointObjects},
    StatisticsLabel{"Text objects created: ", &RunCounters::textObjects},
    StatisticsLabel{"Cartographic symbols created: ", &RunCounters::symbolObjects},
    // Shown only when departed members are listed.
    StatisticsLabel{"Departed members listed: ", &RunCounters::departedMembers},
};

// Shown only for a merge: the window in a box of its own, the command line after the rest.
inline constexpr StatisticsLabel kDuplicatesLabel{"Duplicate features dropped: ",
                                                  &RunCounters::duplicatesDropped};

inline bool ShownOnlyWithDepartedMembers(const StatisticsLabel& label) {
  return label.counter == &RunCounters::departedMembers;
}

}  // namespace quarvel
