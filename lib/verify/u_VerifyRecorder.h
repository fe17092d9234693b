// Stores the outcomes of a run through the verify cache front, each with the file state
// that was verified (nothing is read from the file again): Add for a file without a
// record, UpdateFull of its id for one with a record. A file that another run added
// since this run's plan gets the row that run made.
// Thread rule: runs on the thread that owns the verify cache.
#pragma once

#include <string>

#include "u_BerkeleyDBVerifyCache.h"
#include "u_VerifyOutcome.h"
#include "u_VerifyPlan.h"

// One verified file on its way to the verification database.
struct TVerifyRecord {
  TVerifyJob Job;
  TVerifiedFile File;
  std::string Problem;  // a line for standard error about the file, "" for none
};

class TVerifyRecorder {
 public:
  // REQUIRES: ACache outlives the recorder.
  explicit TVerifyRecorder(TBerkeleyDBVerifyCache& ACache) : FCache(ACache) {}

  // Returns whether the database took the outcome; when not, AWhy holds the front's
  // reason ("" when it gave none).
  [[nodiscard]] bool Store(const TVerifyRecord& ARecord, std::string& AWhy);

 private:
  TBerkeleyDBVerifyCache& FCache;
};
