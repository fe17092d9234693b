// What a command-line program sets up first in main, alike on every system: its
// arguments in UTF-8, and a write past the file size limit that fails rather than ends
// the process.
#pragma once

#include <string>
#include <vector>

// Returns the program's arguments after its name, in UTF-8: argv's on POSIX; on Windows,
// where argv is in the ANSI code page, those of the wide command line.
std::vector<std::string> ProgramArguments(int AArgc, char** AArgv);

// Makes a write past the file size limit (ulimit -f) fail with EFBIG instead of ending the
// process by SIGXFSZ. Windows has no such limit.
void IgnoreFileSizeLimitSignal();
