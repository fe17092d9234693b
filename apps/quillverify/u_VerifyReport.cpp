/*
 * Turns the outcomes of a run into counts, output lines, problem lines and report rows. Stored and
 * Unrecorded both pass through Lines, so a file whose outcome the database refused still gets its
 * Error or Busy line and its bad records listed. Lines of either stream hide the progress bar
 * first, and ShowProgress brings it back. The counts have no lock, so calls from two threads must
 * not overlap.
 */
#include "u_VerifyReport.h"

#include <cerrno>

TVerifyReport::TVerifyReport(std::ostream& AOut, std::ostream& AErr, int64_t ATotal,
                             bool AShowProgress, std::string ARoot)
    : FOut(AOut), FErr(AErr), FProgress(ATotal, stderr, AShowProgress), FRoot(std::move(ARoot)) {}

void TVerifyReport::Out(const std::string& ALine) {
  FProgress.Hide();
  // Cleared so that an errno left by some earlier call is not taken for the reason of this write.
  errno = 0;
  FOut << ALine << std::endl;
  // The stream stays failed after the first error and later lines write nothing, so only the first
  // reason is kept. EIO stands in when the failure left no errno.
  if (!FOut && FOutputError == 0) FOutputError = errno != 0 ? errno : EIO;
}

void TVerifyReport::Problem(const std::string& ALine) {
  FProgress.Hide();
  FErr << "quillverify: " << ALine << std::endl;
}

std::string TVerifyReport::RelativeName(const TVerifyRecord& ARecord) const {
  // Cuts by length without comparing, so the name must begin with FRoot: with the root "/c/",
  // "/c/z3/0/0/1.2.sdb" gives "z3/0/0/1.2.sdb".
  return ARecord.Job.FileName.substr(FRoot.size());
}

void TVerifyReport::Lines(const TVerifyRecord& ARecord) {
  if (!ARecord.Problem.empty()) Problem(ARecord.Problem);
  const TVerifyOutcome& outcome = ARecord.File.Outcome;
  if (outcome.Status == vsError || outcome.Status == vsBusy)
    Out(FormatOutcomeLine(RelativeName(ARecord), outcome));
  const TBadRecordList& bad = ARecord.File.Bad;
  FRecords.Add(RelativeName(ARecord), bad.Listed);
  if (bad.NotListed > 0) {
    Problem(RelativeName(ARecord) + ": " + std::to_string(bad.NotListed) +
            " more bad records are not in the report");
  }
}

void TVerifyReport::Stored(const TVerifyRecord& ARecord) {
  ++FCounts.Verified;
  switch (ARecord.File.Outcome.Status) {
    case vsOK:
      ++FCounts.OK;
      break;
    case vsError:
      ++FCounts.Error;
      break;
    case vsBusy:
      ++FCounts.Busy;
      break;
    default:
      ++FCounts.Aborted;
      break;  // vsAborted: the checks give no other status
  }
  Lines(ARecord);
}

void TVerifyReport::Unrecorded(const TVerifyRecord& ARecord, const std::string& AWhy) {
  // Not added to Verified, which stays the sum of the four stored outcomes. The summary does not
  // show this count; it reaches the user through the problem line and the exit status.
  ++FCounts.Unrecorded;
  Lines(ARecord);
  Problem("cannot record the outcome of " + RelativeName(ARecord) +
          (AWhy.empty() ? "" : ": " + AWhy));
}

// Refused outcomes are finished work too: 7 stored and 1 refused show as 8.
void TVerifyReport::ShowProgress() { FProgress.Show(FCounts.Verified + FCounts.Unrecorded); }

void TVerifyReport::Summary() {
  FProgress.Hide();
  Out(FormatSummary(FCounts));
}

std::string FormatSummary(const TVerifyCounts& ACounts) {
  return "Verified: " + std::to_string(ACounts.Verified) + " OK: " + std::to_string(ACounts.OK) +
         " Error: " + std::to_string(ACounts.Error) + " Busy: " + std::to_string(ACounts.Busy) +
         " Aborted: " + std::to_string(ACounts.Aborted) +
         " Skipped: " + std::to_string(ACounts.Skipped);
}

std::string FormatOutcomeLine(const std::string& AFileName, const TVerifyOutcome& AOutcome) {
  return AFileName + ": " + OutcomeText(AOutcome);
}
