/*
 * Judges an output file by what it is on disk, not by how its name is spelt. It is compared with
 * the database and its companions first, then its resolved name is checked for a tile or ".bad"
 * extension. An empty name, or one that stat cannot reach, is not refused.
 */
#include "u_OutputFileGuard.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "u_BerkeleyDBTools.h"
#include "u_FileSystem.h"
#include "u_StrUtils.h"
#include "u_Tools.h"

namespace {

// Returns whether AOther names the file AFile describes.
bool IsFileNamed(const struct stat& AFile, const std::string& AOther) {
  struct stat other;
  return stat(AOther.c_str(), &other) == 0 && IsSameFile(other, AFile);
}

// Returns the name of the file APath leads to, links followed.
std::string ResolvedName(const std::string& APath) {
  // realpath allocates the result, hence the free; on failure it returns null and the path is used
  // as given.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(APath.c_str(), nullptr),
                                                       &std::free);
  return resolved ? std::string(resolved.get()) : APath;
}

}  // namespace

std::string RefusedOutputFile(const std::string& AFile, const std::string& ADbFileName,
                              const std::string& AWhat) {
  struct stat file;
  if (AFile.empty() || stat(AFile.c_str(), &file) != 0) return "";
  for (const char* companion : {"", "-journal", "-wal", "-shm"}) {
    if (IsFileNamed(file, ADbFileName + companion))
      return "the " + AWhat + " is the verification database: " + AFile;
  }
  // A link "report.txt" to "5.bad" is thus judged as "5.bad".
  const std::string name = ResolvedName(AFile);
  if (IsBerkeleyDBFile(name) || LowerCaseAscii(ExtractFileExt(name)) == ".bad") {
    return "the " + AWhat + " is a tile file: " + AFile;
  }
  return "";
}
