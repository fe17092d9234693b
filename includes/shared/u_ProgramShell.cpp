/*
 * Runs a program's body after its options are read, and turns an escaping exception into an error
 * line and an exit code.
 */
#include "u_ProgramShell.h"

#include <iostream>
#include <vector>

// For example, "prog: [EOutOfMemory] Out of memory".
std::string ErrorLine(std::string_view AProgram, const TCaughtError& AError) {
  std::string line(AProgram);
  line += ": [";
  line += AError.Kind;
  line += "] ";
  line += AError.Message;
  return line;
}

int ReportCurrentException(std::string_view AProgram, std::ostream& AErr) {
  AErr << ErrorLine(AProgram, DescribeCurrentException()) << std::endl;
  return kExitFailed;
}

int RunMain(const TOptionReader& AReader, int AArgCount, const char* const* AArgs,
               const std::function<int()>& ABody) {
  try {
    const std::vector<std::string> args(AArgs + 1, AArgs + AArgCount);
    const int read = AReader.Read(args, std::cout, std::cerr);
    // Any other result is already the exit code, and the body is not run.
    if (read != kContinue) return read;
    return ABody();
  } catch (...) {
    return ReportCurrentException(AReader.Program(), std::cerr);
  }
}
