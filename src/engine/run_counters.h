// What a run counts, and how each count runs on from part to file and from file to run.
#pragma once

#include <array>
#include <cstdint>

namespace quarvel {

struct RunCounters {
  std::int64_t linesRead = 0;
  std::int64_t polygonObjects = 0;
  std::int64_t lineObjects = 0;
  std::int64_t pointObjects = 0;
  std::int64_t textObjects = 0;
  std::int64_t symbolObjects = 0;
  std::int64_t departedMembers = 0;  // current file
  std::int64_t coordinatePairs = 0;  // current file
  // Characters of the current file that the output's character set lacks, written as their
  // base letter or "?".
  std::int64_t charactersReplaced = 0;
  // Occurrences left out of a merged layer set because another occurrence of their TOID is
  // kept (run total).
  std::int64_t duplicatesDropped = 0;
  // Every counter, so that a new one cannot be left out of a comparison.
  bool operator==(const RunCounters&) const = default;
};

// How each counter runs on from file to file: a run total adds up every file's count, while
// a file's own count shows the file converted last. The New File button zeroes the run
// totals and the departed members count.
struct CounterRule {
  std::int64_t RunCounters::*counter;
  bool runTotal;
  bool zeroedByNewFile;
};
inline constexpr std::array kCounterRules = {
    CounterRule{&RunCounters::linesRead, true, true},
    CounterRule{&RunCounters::polygonObjects, true, true},
    CounterRule{&RunCounters::lineObjects, true, true},
    CounterRule{&RunCounters::pointObjects, true, true},
    CounterRule{&RunCounters::textObjects, true, true},
    CounterRule{&RunCounters::symbolObjects, true, true},
    CounterRule{&RunCounters::departedMembers, false, true},
    CounterRule{&RunCounters::coordinatePairs, false, false},
    CounterRule{&RunCounters::charactersReplaced, false, false},
    CounterRule{&RunCounters::duplicatesDropped, true, true},
};
static_assert(sizeof(RunCounters) == kCounterRules.size() * sizeof(std::int64_t),
              "every counter has its rule");

// The counts of a run after a further file's (see CounterRule).
inline void AddFileCounters(RunCounters& run, const RunCounters& file) {
  for (const CounterRule& rule : kCounterRules) {
    run.*rule.counter = rule.runTotal ? run.*rule.counter + file.*rule.counter : file.*rule.counter;
  }
}

// The counts of a file after a further part of it: every count adds up.
inline void AddPartCounters(RunCounters& file, const RunCounters& part) {
  for (const CounterRule& rule : kCounterRules) file.*rule.counter += part.*rule.counter;
}

}  // namespace quarvel
