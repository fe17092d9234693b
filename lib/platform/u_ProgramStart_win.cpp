/*
 * Splits the process's own wide command line and copies each argument after the program name
 * before the shared block is freed.
 */
#include <windows.h>
// shellapi.h needs what windows.h declares.
#include <shellapi.h>

#include "u_ProgramStart.h"
#include "u_Win32.h"

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  for (int i = 1; i < count; ++i) result.push_back(Utf8Text(args[i]));
  LocalFree(args);
  return result;
}

void IgnoreFileSizeLimitSignal() {}
