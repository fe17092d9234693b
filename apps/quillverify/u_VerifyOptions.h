// quillverify's command line:
//   quillverify [--db FILE] [--all] [--deep] [--jobs N] [--trace FILE] CACHE_ROOT
#pragma once

#include <string>

#include "u_CacheScan.h"
#include "u_OptionReader.h"
#include "u_ProgramOptions.h"

struct TVerifyOptions {
  std::string DbFileName = kVerifyCacheFileName;
  bool All = false;   // verify every tile file, settled or not
  bool Deep = false;  // also put the records of ".sdb" and ".sdbv" files through the checks
  unsigned Jobs = DefaultJobs();  // worker processes
  std::string TraceFile;          // empty: no trace
  std::string CacheRoot;
};

// Returns the reader of quillverify's command line into AOptions.
TOptionReader VerifyOptionReader(TVerifyOptions& AOptions);
