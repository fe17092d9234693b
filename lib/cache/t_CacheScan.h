// The results of a cache scan: the running totals, one row of the file list, and what
// the scan could not do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
  int32_t VerifyResult = 0;  // as stored (u_VerifyResult.h)
  TDateTime VerifyTime = 0;
};

// A folder that the walk could not list: its path and the system's error number.
struct TFolderError {
  std::string Folder;
  int Errno = 0;
};

// What a scan could not do. A scan with any of these listed what it could, but is not
// complete: the files below an unreadable folder are missing, and a file whose lookup
// failed counts as unknown.
struct TScanProblems {
  std::vector<TFolderError> UnreadableFolders;  // in the order met
  int64_t FailedLookups = 0;
  std::string FirstLookupError;  // the verify cache's message for the first failed lookup
  bool Any() const { return !UnreadableFolders.empty() || FailedLookups > 0; }
};
