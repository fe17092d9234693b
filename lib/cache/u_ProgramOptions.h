// The options the cache programs share: "--db FILE", the verification database,
// "--jobs N", how many files are worked on at once, and "--quiet"; the checks of the cache
// root and of what a run works on, and the exit status of a database that did not open.
#pragma once

#include <string>

#include "u_OptionReader.h"

// Returns the number of cores, at least 1: the default of --jobs.
unsigned DefaultJobs();

// "--db FILE" into ADbFileName, whose default is kVerifyCacheFileName.
TOptionSpec DbFileOption(std::string& ADbFileName);

// "--jobs N" ("-j N"), N from 1 to 1024, into AJobs; AHelp says what N counts.
TOptionSpec JobsOption(std::string AHelp, unsigned& AJobs);

// "--quiet" ("-q") into AQuiet: print only the problems and the summary; AHelp says what
// that leaves out.
TOptionSpec QuietOption(std::string AHelp, bool& AQuiet);

// Returns the cache root that AText names (CacheRootFromText); raises EInOutError
// "cache root not found: <AText without blanks around it>" when it is no folder.
std::string CheckedCacheRoot(const std::string& AText);

// Returns the exit status of a run whose verification database AFileName did not open:
// kExitUsage when no file is there (a mistyped --db; the programs that only read or
// repair records never make one, and the open said "Database not found: FILE"), else
// kExitFailed.
int UnopenedDatabaseStatus(const std::string& AFileName);

// What a run works on: a whole cache, a folder inside one, or one tile file.
struct TCacheTarget {
  std::string Root;   // the cache root, absolute, with its trailing "/"
  std::string Start;  // where the walk starts: a folder with its trailing "/", or the file
};

// Returns the target that AText names, made absolute: a tile file, whose cache root its
// path gives; or a folder, whose cache root is the folder above its "z<N>/<n>/<n>/" tail
// (or a shorter one), unless it holds a z<N> folder itself, and else the folder. Raises as
// CheckedCacheRoot when AText names neither a folder nor a tile file in the cache layout.
TCacheTarget CheckedCacheTarget(const std::string& AText);
