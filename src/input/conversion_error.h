// A failure that ends the conversion of the current input file. Its text is the cause shown
// on the second line of the run's message, so that users can find the fault in their data.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quarvel {

class ConversionError : public std::runtime_error {
 public:
  explicit ConversionError(const std::string& cause) : std::runtime_error(cause) {}
  // For faults found away from the line cursor (a pass of its own over the file).
  ConversionError(std::int64_t lineNumber, const std::string& cause)
      : std::runtime_error(cause), lineNumber_(lineNumber) {}

  // 1-based line the fault was found on; 0 when the line cursor tells it.
  std::int64_t LineNumber() const { return lineNumber_; }

 private:
  std::int64_t lineNumber_ = 0;
};

}  // namespace quarvel
