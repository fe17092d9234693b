// The outcome of verifying one tile file, as it is recorded in the verification database.
#pragma once

#include <cstdint>

#include "t_BerkeleyDB.h"

struct TVerifyOutcome {
  TBerkeleyDBVerifyStatus Status = vsNone;
  // vsError: libdb's return code, or with the record checks the number of bad records.
  int32_t Result = 0;
};
