/*
 * Decides whether a path may serve as the trace file, and writes the trace. RefusedTraceFile has
 * to run before a TVerifyTrace is built for the same path, because the constructor empties the
 * file it opens.
 */
#include "u_VerifyTrace.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "u_BerkeleyDBTools.h"
#include "u_StrUtils.h"
#include "u_Tools.h"

namespace {

// Device and inode are compared, so hard links and other spellings of the path match too.
bool IsSameFile(const struct stat& AFile, const std::string& AOther) {
  struct stat other;
  return stat(AOther.c_str(), &other) == 0 && other.st_dev == AFile.st_dev && other.st_ino == AFile.st_ino;
}

// Returns the name of the file APath leads to, links followed.
std::string ResolvedName(const std::string& APath) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(APath.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : APath;
}

}  // namespace

std::string RefusedTraceFile(const std::string& ATraceFile, const std::string& ADbFileName) {
  struct stat trace;
  if (ATraceFile.empty() || stat(ATraceFile.c_str(), &trace) != 0) return "";
  // The empty suffix is the database itself; the others are the names of SQLite's side files.
  for (const char* companion : {"", "-journal", "-wal", "-shm"}) {
    if (IsSameFile(trace, ADbFileName + companion)) return "the trace file is the verification database: " + ATraceFile;
  }
  // A link t.log that leads to a ".bad" file is refused by its target's extension.
  const std::string name = ResolvedName(ATraceFile);
  if (IsBerkeleyDBFile(name) || LowerCaseAscii(ExtractFileExt(name)) == ".bad") {
    return "the trace file is a tile file: " + ATraceFile;
  }
  return "";
}

TVerifyTrace::TVerifyTrace(const std::string& ATraceFile) : FWanted(!ATraceFile.empty()) {
  if (FWanted) FFile.open(ATraceFile, std::ios::binary | std::ios::trunc);
}

void TVerifyTrace::Write(const std::string& ALine) {
  // Lines are dropped silently when no trace is wanted or the open failed.
  if (FFile.is_open()) {
    FFile << ALine;
    FFile.flush();
  }
}
