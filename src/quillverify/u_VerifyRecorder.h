// Records the outcomes of a run through the verify cache: Add for a file without a record,
// UpdateFull of its id for one with a record, so the stored size and times are the file's
// current ones. Counts the outcomes and the files whose outcome the database refused.
// Thread rule: runs on the thread that owns the verify cache.
#pragma once

#include <cstdint>
#include <string>

#include "i_BerkeleyDBVerifyCache.h"
#include "u_VerifyOutcome.h"
#include "u_VerifyPlan.h"

struct TVerifyCounts {
  int64_t Verified = 0;  // files that got an outcome: OK + Error + Busy + Aborted
  int64_t OK = 0;
  int64_t Error = 0;
  int64_t Busy = 0;
  int64_t Aborted = 0;
  int64_t Skipped = 0;
  int64_t Unrecorded = 0;  // outcomes the database refused
};

class TVerifyRecorder {
 public:
  // REQUIRES: ACache outlives the recorder.
  explicit TVerifyRecorder(IBerkeleyDBVerifyCache& ACache) : FCache(ACache) {}

  // Counts the outcome and stores it; returns whether the database took it.
  bool Record(const TVerifyJob& AJob, const TVerifyOutcome& AOutcome);
  TVerifyCounts& Counts() { return FCounts; }

 private:
  IBerkeleyDBVerifyCache& FCache;
  TVerifyCounts FCounts;
};

// Returns "Verified: %d OK: %d Error: %d Busy: %d Aborted: %d Skipped: %d".
std::string FormatSummary(const TVerifyCounts& ACounts);
// Returns the line of a file that ends in Error or Busy, e.g.
// "/c/z3/0/0/1.2.sdb: Status: Error (2); Result: 0xFFFF8706 (4294936326)".
std::string FormatOutcomeLine(const std::string& AFileName, const TVerifyOutcome& AOutcome);
