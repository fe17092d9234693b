// Runs a program under strace with an error injected into one system call on one path, so
// that a test sees what the program does when the system fails it there. strace is not
// installed everywhere; the tests that need it skip without it.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "ProcessRunner.h"

inline bool HasStrace() { return RunProcess({"sh", "-c", "command -v strace"}).ExitCode == 0; }

// Where a fault goes: the system call, the error and at which of its calls on the path
// (strace's "when": "1" the first only, "2+" the second and every later one).
struct TStraceFault {
  const char* Call;
  const char* Error;
  const char* When;
};

// The environment a run under strace needs: the sanitizer's leak check cannot run there.
inline constexpr const char* kStraceEnv = "ASAN_OPTIONS=detect_leaks=0";

// Returns AArgs run under strace, which follows every thread and child and makes AFault's
// call on APath (a file, or a folder given with its trailing "/") fail.
inline std::vector<std::string> UnderStrace(const std::string& APath, const TStraceFault& AFault,
                                            std::vector<std::string> AArgs) {
  const std::string call = AFault.Call;
  AArgs.insert(AArgs.begin(),
               {"strace", "-f", "-qq", "-o", "/dev/null", "-P", APath, "-e", "trace=" + call, "-e",
                "inject=" + call + ":error=" + AFault.Error + ":when=" + AFault.When});
  return AArgs;
}

// Returns AErr without the notes strace writes there ("strace: Requested path ...").
inline std::string WithoutStraceNotes(const std::string& AErr) {
  std::istringstream lines(AErr);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("strace: ", 0) != 0) kept += line + "\n";
  }
  return kept;
}

// The faults that a folder's listing can meet once: its open fails, or its first read.
inline constexpr TStraceFault kFolderListingFaults[] = {{"openat", "EIO", "1"},
                                                        {"getdents64", "EIO", "1"}};
