// The outcome of verifying one tile file, as it is recorded in the verification database,
// and the file's state that the outcome belongs to.
#pragma once

#include <cstdint>

#include "i_BerkeleyDBVerifyCache.h"
#include "t_BerkeleyDB.h"

struct TVerifyOutcome {
  TBerkeleyDBVerifyStatus Status = vsNone;
  // vsError: libdb's return code, or with the record checks the number of bad records.
  int32_t Result = 0;
};

// What a worker found: the outcome, the size and times the file had before and after
// verifying (zero when it could not be read), and whether it was no regular file.
struct TVerifiedFile {
  TVerifyOutcome Outcome;
  TBerkeleyDBFileState State;
  bool NotRegular = false;
};
