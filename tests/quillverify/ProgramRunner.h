// Runs a real program of the build with its standard output and error caught in files,
// and waits for it, or signals it while it runs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TempDir.h"

extern char** environ;

struct TProgramRun {
  int ExitCode = -1;  // 128 + the signal when a signal ended it
  std::string Out;
  std::string Err;
};

class TRunningProgram {
 public:
  // Starts AArgs[0] with the arguments after it and the environment plus AEnv
  // ("NAME=value" items); its outputs go to files in AOutputDir.
  TRunningProgram(const std::vector<std::string>& AArgs, const std::string& AOutputDir,
                  const std::vector<std::string>& AEnv = {})
      : FOutFile(AOutputDir + "/stdout.txt"), FErrFile(AOutputDir + "/stderr.txt") {
    std::vector<char*> argv;
    for (const std::string& arg : AArgs) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
    for (const std::string& e : AEnv) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, FOutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, FErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) FPid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~TRunningProgram() {
    if (FPid > 0) Wait();
  }
  TRunningProgram(const TRunningProgram&) = delete;
  TRunningProgram& operator=(const TRunningProgram&) = delete;

  void Signal(int ASignal) const { kill(FPid, ASignal); }

  TProgramRun Wait() {
    TProgramRun run;
    int status = 0;
    if (FPid > 0 && waitpid(FPid, &status, 0) == FPid) {
      run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    FPid = -1;
    run.Out = ReadFileText(FOutFile);
    run.Err = ReadFileText(FErrFile);
    return run;
  }

 private:
  std::string FOutFile;
  std::string FErrFile;
  pid_t FPid = -1;
};

inline TProgramRun RunProgram(const std::vector<std::string>& AArgs, const std::string& AOutputDir,
                              const std::vector<std::string>& AEnv = {}) {
  return TRunningProgram(AArgs, AOutputDir, AEnv).Wait();
}
