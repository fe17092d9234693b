// The outcome of verifying one tile file, as it is recorded in the verification database,
// the file's state that the outcome belongs to, the bad records listed with it, the
// results recorded for a file whose worker ended without an answer, and the outcome in
// words.
#pragma once

#include <cstdint>
#include <string>

#include "i_BerkeleyDBVerifyCache.h"
#include "t_BerkeleyDB.h"
#include "u_BadRecords.h"
#include "u_VerifyResult.h"

// The result of a file whose worker ended without an answer: kWorkerSignalBase + the
// signal that ended it, or kWorkerExitedResult when it exited (u_VerifyResult.h).
inline constexpr int32_t kWorkerSignalBase = kWorkerEndResultBase;
inline constexpr int32_t kWorkerExitedResult = kWorkerEndResultBase;

struct TVerifyOutcome {
  TBerkeleyDBVerifyStatus Status = vsNone;
  // vsError: libdb's return code, a system error or the number of bad records, stored as
  // u_VerifyResult.h says.
  int32_t Result = 0;
};

// Returns the outcome's status and reason, libdb's codes in db_strerror's words, e.g.
// "Error: libdb: DB_VERIFY_BAD (-30970): Database verification failed".
std::string OutcomeText(const TVerifyOutcome& AOutcome);

// What a worker found: the outcome, the size and times the file had before and after
// verifying (zero when it could not be read), whether it was no regular file, and, when
// asked, the bad records of an outcome that counts them.
struct TVerifiedFile {
  TVerifyOutcome Outcome;
  TBerkeleyDBFileState State;
  bool NotRegular = false;
  TBadRecordList Bad = {};
};
