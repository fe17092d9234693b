// What a run reports: the counts of stored outcomes, one line on standard output per file
// that ends in Error or Busy (named relative to the cache root, as everything the report
// names), problems on standard error, the progress bar while outcomes are stored, the
// summary, and the rows of the bad records that the workers listed.
// Remembers a failed write on standard output.
// Thread rule: one thread at a time (the writer while it runs, the run's thread else).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "u_RecordReport.h"
#include "u_VerifyProgress.h"
#include "u_VerifyRecorder.h"

struct TVerifyCounts {
  int64_t Verified = 0;  // stored outcomes: OK + Error + Busy + Aborted
  int64_t OK = 0;
  int64_t Error = 0;
  int64_t Busy = 0;
  int64_t Aborted = 0;
  int64_t Skipped = 0;
  int64_t Unrecorded = 0;  // outcomes the database refused
};

class TVerifyReport {
 public:
  // ATotal: the files the run verifies, for the progress bar, which is shown on standard
  // error when AShowProgress is set; ARoot: the cache root, with its trailing "/", that
  // the report's file names are relative to.
  // REQUIRES: AOut and AErr outlive the report.
  TVerifyReport(std::ostream& AOut, std::ostream& AErr, int64_t ATotal, bool AShowProgress,
                std::string ARoot);

  // Counts a stored outcome and writes its lines.
  void Stored(const TVerifyRecord& ARecord);
  // Names a file whose outcome the database refused, with AWhy when known.
  void Unrecorded(const TVerifyRecord& ARecord, const std::string& AWhy);
  // Writes "quillverify: " and ALine on standard error.
  void Problem(const std::string& ALine);
  void ShowProgress();
  // Clears the progress bar and writes the summary.
  void Summary();
  TVerifyCounts& Counts() { return FCounts; }
  // Returns the rows of the bad records listed so far.
  const TRecordReport& Records() const { return FRecords; }
  // Returns the error number of the first failed write on standard output, 0 for none.
  int OutputError() const { return FOutputError; }

 private:
  // Returns the record's file name relative to the cache root.
  std::string RelativeName(const TVerifyRecord& ARecord) const;
  void Lines(const TVerifyRecord& ARecord);
  void Out(const std::string& ALine);

  std::ostream& FOut;
  std::ostream& FErr;
  TVerifyCounts FCounts;
  TVerifyProgress FProgress;
  const std::string FRoot;
  TRecordReport FRecords{"quillverify"};
  int FOutputError = 0;
};

// Returns "Verified: %d OK: %d Error: %d Busy: %d Aborted: %d Skipped: %d".
std::string FormatSummary(const TVerifyCounts& ACounts);
// Returns the line of a file that ends in Error or Busy, its outcome in words, e.g.
// "z3/0/0/1.2.sdb: Error: libdb: DB_VERIFY_BAD (-30970): Database verification failed"
// or "z3/0/0/1.3.sdb: Error: 2 bad records".
std::string FormatOutcomeLine(const std::string& AFileName, const TVerifyOutcome& AOutcome);
