// quillverify's command line:
//   quillverify [--db FILE] [--all] [--deep] [--content] [--jobs N] [--quiet] [--trace FILE]
//               [--report FILE] PATH
#pragma once

#include <string>

#include "u_CacheScan.h"
#include "u_OptionReader.h"
#include "u_ProgramOptions.h"

struct TVerifyOptions {
  std::string DbFileName = kVerifyCacheFileName;
  bool All = false;      // verify every tile file, settled or not
  bool Deep = false;     // also put the records of ".sdb" and ".sdbv" files through the checks
  bool Content = false;  // also the content checks, on every tile file's records
  unsigned Jobs = DefaultJobs();  // worker processes
  bool Quiet = false;             // no progress bar: only the problems and the summary
  std::string TraceFile;          // empty: no trace
  std::string ReportFile;         // the CSV of bad records; empty: none
  std::string CacheRoot;          // as given: the cache root, a folder inside it or one tile file
};

// Returns the reader of quillverify's command line into AOptions.
TOptionReader VerifyOptionReader(TVerifyOptions& AOptions);
