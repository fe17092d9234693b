// quillrepair's command line:
//   quillrepair [--db FILE] [--jobs N] [--quiet] [--dry-run] [--aggressive] [--content]
//               [--report FILE] PATH
#pragma once

#include <string>
#include <vector>

#include "u_CacheScan.h"
#include "u_OptionReader.h"
#include "u_ProgramOptions.h"

struct TRepairOptions {
  std::string DbFileName = kVerifyCacheFileName;
  unsigned Jobs = DefaultJobs();  // repairs at once, each with its own salvage worker
  bool Quiet = false;             // no progress bar, no line for a file that was repaired
  bool DryRun = false;            // salvage and check only; change no file and no record
  bool Aggressive = false;        // libdb's aggressive salvage, as db5.3_dump -R
  bool Content = false;           // drop the records whose tile fails the content checks too
  std::string ReportFile;         // the CSV of dropped records; empty: none
  std::string CacheRoot;          // as given: the cache root, a folder inside it or one tile file
};

// Returns the option table that reads into AOptions.
// REQUIRES: AOptions outlives the table.
std::vector<TOptionSpec> RepairOptionTable(TRepairOptions& AOptions);

// Returns the reader of quillrepair's command line over RepairOptionTable.
TOptionReader RepairOptionReader(TRepairOptions& AOptions);
