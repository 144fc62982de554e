// The scan of one large file on several cores: the file is cut into parts of about partBytes,
// converted side by side and written in order, with the serial scan's result. A front end
// hands it to a conversion through RunSettings::scanStrategy.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/feature_scan_strategy.h"

namespace quarvel {

class ThreadCrew;

class PartScanner final : public FeatureScanStrategy {
 public:
  static constexpr std::size_t kDefaultPartBytes = std::size_t{256} << 10;

  explicit PartScanner(unsigned workers, std::size_t partBytes = kDefaultPartBytes);
  ~PartScanner() override;
  PartScanner(const PartScanner&) = delete;
  PartScanner& operator=(const PartScanner&) = delete;

  void ScanToEnd(Conversion& conversion) override;
  // The size parts are cut at from the next file on.
  void SetPartBytes(std::size_t partBytes) { partBytes_ = partBytes; }

 private:
  unsigned workers_;
  std::size_t partBytes_;
  // The threads are kept from file to file: starting them again for every small file would
  // cost more than its scan.
  std::unique_ptr<ThreadCrew> crew_;
};

// The scan a run of jobs cores wants: in parts above one job, else none (the serial scan).
std::unique_ptr<PartScanner> PartScannerFor(unsigned jobs,
                                            std::size_t partBytes = PartScanner::kDefaultPartBytes);

}  // namespace quarvel
