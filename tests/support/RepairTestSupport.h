// Helpers of quillrepair's tests: a tile database's records as the real db5.3_dump shows
// them, the records that the hand pipeline `db5.3_dump -r F | quillscrub` keeps, and runs
// under strace that make a system call fail.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "StraceFault.h"

using TRecordMap = std::map<std::string, std::string>;  // key text to value text

// Returns the records of a dump text; of several under one key the last counts, as in
// db5.3_load.
inline TRecordMap RecordsOfDump(const std::string& ADump) {
  TRecordMap records;
  std::istringstream lines(ADump);
  bool data = false;
  std::string key;
  bool haveKey = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == "HEADER=END" || line == "DATA=END") {
      data = line == "HEADER=END";
      haveKey = false;
    } else if (data && !line.empty() && line[0] == ' ') {
      if (haveKey)
        records[key] = line.substr(1);
      else
        key = line.substr(1);
      haveKey = !haveKey;
    }
  }
  return records;
}

// Returns the records of the database file as db5.3_dump reads them (AFlag "-r" or "-R"
// for its salvage).
inline TRecordMap DumpedRecords(const std::string& AFile, const std::string& AFlag = "") {
  std::vector<std::string> args{"db5.3_dump"};
  if (!AFlag.empty()) args.push_back(AFlag);
  args.push_back(AFile);
  return RecordsOfDump(RunProcess(args).Out);
}

// Returns the records that `db5.3_dump -r AFile | quillscrub` keeps.
inline TRecordMap ScrubbedSalvage(const std::string& AFile) {
  TProcessSetup setup;
  setup.Input = RunProcess({"db5.3_dump", "-r", AFile}).Out;
  return RecordsOfDump(RunProcess({BuiltProgram("quillscrub")}, setup).Out);
}

// Returns the command that runs AArgs under strace, which makes the system calls of
// AInjections fail as they say (e.g. "renameat2:error=EINVAL", "unlink:error=EIO:when=1",
// the count per thread) in every process of the run, and writes nothing of its own. With
// APath, only the calls on that path count and fail. The sanitizers' leak check, which
// cannot work under ptrace, is off in the run.
inline std::vector<std::string> UnderStrace(const std::vector<std::string>& AInjections,
                                            const std::vector<std::string>& AArgs,
                                            const std::string& APath = "") {
  std::vector<std::string> args{
      "strace", "-f", "-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0"};
  if (!APath.empty()) args.insert(args.end(), {"-P", APath});
  std::string calls;
  for (const std::string& injection : AInjections) {
    calls += (calls.empty() ? "" : ",") + injection.substr(0, injection.find(':'));
    args.insert(args.end(), {"-e", "inject=" + injection});
  }
  args.insert(args.end(), {"-e", "trace=" + calls});
  args.insert(args.end(), AArgs.begin(), AArgs.end());
  return args;
}

// Returns the process that the strace process AStrace runs, -1 when there is none.
inline pid_t TracedProcess(pid_t AStrace) {
  const std::string task = std::to_string(AStrace);
  std::ifstream children("/proc/" + task + "/task/" + task + "/children");
  pid_t pid = -1;
  children >> pid;
  return pid;
}
