// The results of a cache scan: the running totals and one row of the file list.
#pragma once

#include <cstdint>
#include <string>

#include "t_BerkeleyDB.h"
#include "u_DateTime.h"

struct TStatRec {
  int64_t FSize = 0;        // sum of FileSize over the listed rows
  int64_t FCountOk = 0;     // verified OK and unchanged
  int64_t FCountUnk = 0;    // no record, changed, aborted, and every ".bad" file
  int64_t FCountErr = 0;    // recorded as error, busy or none
  int64_t FCountBad = 0;    // ".bad" files
  int64_t FCountTotal = 0;  // every classified file
};

struct TTreeNodeRec {
  std::string FileName;  // relative to the cache root, as the iterator gave it
  int64_t FileSize = 0;  // -1 when the size cannot be read
  bool IsChanged = false;
  TBerkeleyDBVerifyStatus VerifyStatus = vsNone;
  TDateTime VerifyTime = 0;
};
