/*
 * Wraps a program's run so that exceptions become one error line and an exit status. RunMain has
 * the reader parse the arguments, then either writes the buffered answer or calls the body.
 */
#include "u_ProgramShell.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <vector>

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

void WriteAnswer(std::FILE* AOut, const std::string& AText) {
  // fputs may only fill the buffer, so a full disk can first show at the flush.
  if (std::fputs(AText.c_str(), AOut) < 0 || std::fflush(AOut) != 0) RaiseInOutError(errno);
}

int RunMain(const TOptionReader& AReader, int AArgCount, const char* const* AArgs,
            const std::function<int()>& ABody) {
  try {
    // Needs AArgCount of at least 1, since the range starts after the program name.
    const std::vector<std::string> args(AArgs + 1, AArgs + AArgCount);
    std::ostringstream answer;
    const int read = AReader.Read(args, answer, std::cerr);
    if (read != kContinue) {
      WriteAnswer(stdout, answer.str());
      return read;
    }
    return ABody();
  } catch (...) {
    return ReportCurrentException(AReader.Program(), std::cerr);
  }
}
