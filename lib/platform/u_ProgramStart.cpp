/*
 * Copies argv past the program name and ignores SIGXFSZ process-wide.
 */
#include "u_ProgramStart.h"

#include <csignal>

std::vector<std::string> ProgramArguments(int AArgc, char** AArgv) {
  return std::vector<std::string>(AArgv + 1, AArgv + AArgc);
}

void IgnoreFileSizeLimitSignal() { std::signal(SIGXFSZ, SIG_IGN); }
