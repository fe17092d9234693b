/*
 * Counts each outcome and stores it through the verify cache, and formats the counts and outcomes
 * as text.
 */
#include "u_VerifyRecorder.h"

#include "u_BerkeleyDBVerifyCache.h"

// The outcome is counted before it is stored, so a refused one appears both under its status and
// in Unrecorded.
bool TVerifyRecorder::Record(const TVerifyJob& AJob, const TVerifyOutcome& AOutcome) {
  ++FCounts.Verified;
  switch (AOutcome.Status) {
    case vsOK: ++FCounts.OK; break;
    case vsError: ++FCounts.Error; break;
    case vsBusy: ++FCounts.Busy; break;
    default: ++FCounts.Aborted; break;  // vsAborted: the checks give no other status
  }
  // Add succeeds when it returns a number above 0, UpdateFull when it returns true; both become
  // one flag.
  const bool stored =
      AJob.ID == 0 ? FCache.Add(AJob.FileName, AOutcome.Status, AOutcome.Result) > 0
                   : FCache.UpdateFull(AJob.ID, AJob.FileName, AOutcome.Status, AOutcome.Result);
  if (!stored) ++FCounts.Unrecorded;
  return stored;
}

// Unrecorded is not part of this line.
std::string FormatSummary(const TVerifyCounts& ACounts) {
  return "Verified: " + std::to_string(ACounts.Verified) + " OK: " + std::to_string(ACounts.OK) +
         " Error: " + std::to_string(ACounts.Error) + " Busy: " + std::to_string(ACounts.Busy) +
         " Aborted: " + std::to_string(ACounts.Aborted) + " Skipped: " + std::to_string(ACounts.Skipped);
}

std::string FormatOutcomeLine(const std::string& AFileName, const TVerifyOutcome& AOutcome) {
  return AFileName + ": Status: " + VerifyStatusToStr(AOutcome.Status) +
         "; Result: " + VerifyResultToStr(AOutcome.Result);
}
