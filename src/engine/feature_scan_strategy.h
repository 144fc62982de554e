// How a file's lines are scanned. The engine scans them one after the other on the calling
// thread; a front end that wants them scanned otherwise (on several cores) hands a strategy
// in through RunSettings, so the engine runs it without knowing what it is made of.
#pragma once

namespace quarvel {

class Conversion;

class FeatureScanStrategy {
 public:
  virtual ~FeatureScanStrategy() = default;
  // Scans conversion's current file from its LineCursor to the collection's end, writing and
  // counting what the serial scan (Conversion::ScanLines) would; a failure is thrown as the
  // serial scan throws it.
  virtual void ScanToEnd(Conversion& conversion) = 0;
};

}  // namespace quarvel
