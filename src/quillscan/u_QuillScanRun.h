// One run of quillscan after its command line was parsed: the scan, then the result.
#pragma once

#include <ostream>

#include "u_QuillScanOptions.h"

// Scans the cache root of AOptions and writes the result to AOut; messages (and, with
// AShowProgress, the progress line) go to AErr. Returns the exit code: kExitUsage for a
// missing cache root or an unavailable database, kExitFailure when a folder could not be
// read, a lookup failed (both told on AErr after the result) or the output cannot be
// written. Raises when the scan fails.
int RunQuillScan(const TQuillScanOptions& AOptions, std::ostream& AOut, std::ostream& AErr,
                 bool AShowProgress);
