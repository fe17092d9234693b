// The command line of quillscan:
//   quillscan [--db FILE] [--hide-ok] [--hide-unknown] [--ignore-unavailable]
//             [--sort COLUMN[:desc]] [--format text|csv|json] CACHE_ROOT
#pragma once

#include <string>

#include "u_CacheScan.h"
#include "u_OptionReader.h"

// What starts quillscan's messages that are not a failure's report.
inline constexpr const char* kErrorPrefix = "quillscan: ";

enum class TOutputFormat { Text, Csv, Json };

struct TQuillScanOptions {
  std::string DbFileName = kVerifyCacheFileName;
  bool ShowOk = true;
  bool ShowUnk = true;
  bool IgnoreUnavailable = false;
  int SortColumn = -1;  // a column of the file list; -1 keeps the scan's order
  bool SortDescending = false;
  TOutputFormat Format = TOutputFormat::Text;
  std::string CacheRoot;  // as given; the scan trims it
};

// Returns the reader of quillscan's command line into AOptions.
TOptionReader QuillScanOptionReader(TQuillScanOptions& AOptions);
