// The outcome of verifying one tile file, as it is recorded in the verification database,
// the file's state that the outcome belongs to, the bad records listed with it, and the
// results recorded for a file whose worker ended without an answer.
#pragma once

#include <cstdint>

#include "i_BerkeleyDBVerifyCache.h"
#include "t_BerkeleyDB.h"
#include "u_BadRecords.h"

// The result of a file whose worker ended without an answer: 128 + the signal that ended
// it (134 for SIGABRT, 139 for SIGSEGV), or kWorkerExitedResult when it exited.
inline constexpr int32_t kWorkerSignalBase = 128;
inline constexpr int32_t kWorkerExitedResult = 255;

struct TVerifyOutcome {
  TBerkeleyDBVerifyStatus Status = vsNone;
  // vsError: libdb's return code, or with the record checks the number of bad records.
  int32_t Result = 0;
};

// What a worker found: the outcome, the size and times the file had before and after
// verifying (zero when it could not be read), whether it was no regular file, and, when
// asked, the bad records of an outcome that counts them.
struct TVerifiedFile {
  TVerifyOutcome Outcome;
  TBerkeleyDBFileState State;
  bool NotRegular = false;
  TBadRecordList Bad = {};
};
