// quillverify's command line and exit codes:
//   quillverify [--db FILE] [--all] [--deep] [--jobs N] [--trace FILE] CACHE_ROOT
#pragma once

#include <ostream>
#include <string>

inline constexpr int kExitOk = 0;           // the run completed, even with errors found
inline constexpr int kExitFailed = 1;       // the run could not run, or outcomes went unrecorded
inline constexpr int kExitUsage = 2;        // a bad call
inline constexpr int kExitInterrupted = 130;  // stopped by Ctrl-C
inline constexpr int kContinue = -1;        // the command line asks for a run

struct TVerifyOptions {
  std::string DatabaseFile = "db_verify.db3";
  bool All = false;   // verify every tile file, settled or not
  bool Deep = false;  // also put the records of ".sdb" and ".sdbv" files through the checks
  unsigned Jobs = 1;  // worker threads
  std::string TraceFile;  // empty: no trace
  std::string CacheRoot;
};

// Returns the usage text.
std::string VerifyUsage();

// Reads the arguments after the program name into AOptions, whose Jobs is the default.
// Returns kContinue for a run; kExitOk after "--help" or "--version", with the text on
// AOut; kExitUsage after a bad call, with one "quillverify: " line and a hint on AErr.
int ParseVerifyCommandLine(int AArgCount, const char* const* AArgs, TVerifyOptions& AOptions,
                           std::ostream& AOut, std::ostream& AErr);
