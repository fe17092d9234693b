// The shell every quillmap program shares: its exit statuses, its one-line error report
// "PROGRAM: [Kind] MESSAGE", and RunMain, which reads the command line and runs the
// program's body under that report. A program's main is RunMain and its option table:
//
//   int main(int argc, char** argv) {
//     TRepairOptions options;
//     const TOptionReader reader("quillrepair", "Repairs ...", RepairOptionTable(options));
//     return RunMain(reader, argc, argv, [&] { return RunRepair(options, std::cout, std::cerr); });
//   }
#pragma once

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "u_Exceptions.h"
#include "u_ExitStatus.h"
#include "u_OptionReader.h"

// Returns "PROGRAM: [Kind] MESSAGE" (without a line end).
std::string ErrorLine(std::string_view AProgram, const TCaughtError& AError);

// Writes the error line of the exception being handled to AErr and returns kExitFailed.
// REQUIRES: called inside a catch block.
[[nodiscard]] int ReportCurrentException(std::string_view AProgram, std::ostream& AErr);

// Writes the text of --help or --version to AOut and flushes it; raises EInOutError
// ("Disk full", ...) when it cannot: an answer that was not written is no answer.
void WriteAnswer(std::FILE* AOut, const std::string& AText);

// Reads the arguments after argv[0] with AReader (help and version on standard output
// through WriteAnswer, a bad call on standard error), then, when the command line asks
// for a run, returns what ABody returns. An exception that escapes ABody, or an answer
// that could not be written, is reported on standard error and gives kExitFailed.
[[nodiscard]] int RunMain(const TOptionReader& AReader, int AArgCount, const char* const* AArgs,
                          const std::function<int()>& ABody);
