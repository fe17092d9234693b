// The command line of quillscan:
//   quillscan [--db FILE] [--hide-ok] [--hide-unknown] [--ignore-unavailable]
//             [--sort COLUMN[:desc]] [--format text|csv|json] CACHE_ROOT
// Options also take their value as --db=FILE; "--" ends the options.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Exit codes of quillscan.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the run ended by an error
inline constexpr int kExitUsage = 2;    // bad call, no cache root, unavailable database
// What ParseQuillScanArgs returns when the scan is to run.
inline constexpr int kContinue = -1;

inline constexpr const char* kErrorPrefix = "quillscan: ";

enum class TOutputFormat { Text, Csv, Json };

struct TQuillScanOptions {
  std::string DbFileName = "db_verify.db3";
  bool ShowOk = true;
  bool ShowUnk = true;
  bool IgnoreUnavailable = false;
  int SortColumn = -1;  // a column of the file list; -1 keeps the scan's order
  bool SortDescending = false;
  TOutputFormat Format = TOutputFormat::Text;
  std::string CacheRoot;  // as given; the scan trims it
};

// Returns kContinue with AOptions filled, or the exit code of a finished call: kExitOk after
// --help (usage on AOut) or --version, kExitUsage after a bad call (one error line and the
// usage on AErr). AArgs holds the arguments without the program name.
int ParseQuillScanArgs(const std::vector<std::string>& AArgs, TQuillScanOptions& AOptions,
                       std::ostream& AOut, std::ostream& AErr);
