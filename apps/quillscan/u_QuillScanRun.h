// One run of quillscan after its command line was parsed: the scan, then the result.
#pragma once

#include <atomic>
#include <ostream>

#include "u_ExitStatus.h"
#include "u_QuillScanOptions.h"

// Scans the cache root of AOptions and writes the result to AOut; messages (and, with
// AShowProgress, the progress line) go to AErr. Once AStop is set the scan stops before
// its next file, and the result holds the files scanned until then. Returns the exit
// status: kExitOk; kExitUsage for a database that is not there; kExitFailed for a
// database that cannot be opened, a folder that could not be read or a lookup that failed
// (both told on AErr after the result), or output that cannot be written;
// kExitInterrupted when AStop ended the scan (told on AErr) and the output could be
// written. Raises EInOutError "cache root not found: ROOT" (CheckedCacheRoot) for a root
// that is no folder, and raises when the scan fails.
int RunQuillScan(const TQuillScanOptions& AOptions, std::ostream& AOut, std::ostream& AErr,
                 bool AShowProgress, const std::atomic<bool>& AStop);
