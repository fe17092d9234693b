// The options the cache programs share: "--db FILE", the verification database, and
// "--jobs N", how many files are worked on at once; and the check of the cache root.
#pragma once

#include <string>

#include "u_OptionReader.h"

// Returns the number of cores, at least 1: the default of --jobs.
unsigned DefaultJobs();

// "--db FILE" into ADbFileName, whose default is kVerifyCacheFileName.
TOptionSpec DbFileOption(std::string& ADbFileName);

// "--jobs N", N from 1 to 1024, into AJobs; AHelp says what N counts.
TOptionSpec JobsOption(std::string AHelp, unsigned& AJobs);

// Returns the cache root that AText names (CacheRootFromText); raises EInOutError
// "cache root not found: <AText>" when it is no folder.
std::string CheckedCacheRoot(const std::string& AText);
