// quillscrub's run: the command line, the main loop that copies the records of a hex dump
// that pass the record checks, and the error lines on standard error. One thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "u_CsvReport.h"
#include "u_Exceptions.h"
#include "u_ExitStatus.h"
#include "u_HexText.h"
#include "u_InOut.h"

class TDumpCleaner {
 public:
  // Error lines go to AErrors; with AReport, every dropped record is also a row of it:
  // its key (in lower case when hexadecimal; empty for an overlong line in a key's
  // place) and the message of its line.
  explicit TDumpCleaner(std::FILE* AErrors, TCsvReport* AReport = nullptr);

  // Writes the fixed header, skips the input's header, copies every key/value record
  // that passes CheckRecord in lower case, then writes "DATA=END". Every record that is
  // not copied is counted and reported. Raises on an input that ends with the mark of a
  // failed run and on an overlong line in the header.
  // REQUIRES: AReader and AWriter are given.
  void CleanDump(TInputReader* AReader, TOutputWriter* AWriter);
  // Returns true when the record passes; otherwise counts it, writes its error line and
  // returns false. Raises only when the check itself fails (e.g. an exhausted memory),
  // and counts nothing then, or when the error line cannot be written (EInOutError).
  bool CheckRecord(std::string_view AKeyText, std::string_view AValueText);
  // Returns the number of dropped records.
  int64_t ErrorCount() const { return FErrorCount; }
  // Writes "quillscrub: [<kind>] <message>". This and WriteSummary return 0, or the errno
  // of a failed write; a standard error that the run was started without takes nothing
  // and gives 0.
  [[nodiscard]] int LogException(const TCaughtError& AError);
  // Writes "quillscrub: Found <n> errors due cleaning".
  [[nodiscard]] int WriteSummary();

 private:
  // Decodes both texts and runs the record checks; returns why the record fails, none
  // when it passes.
  std::optional<TCaughtError> RecordFault(std::string_view AKeyText, std::string_view AValueText);
  // Returns true when the record passes; counts nothing.
  bool RecordPasses(std::string_view AKeyText, std::string_view AValueText);
  void CopyRecords(TInputReader& AReader, TOutputWriter& AWriter);
  // Reads the value of the key AKey and copies the record, or drops it; a key-length
  // value that fails is the next key, and AKey becomes it.
  void CopyRecordOf(std::string& AKey, TInputReader& AReader, TOutputWriter& AWriter);
  // Counts a dropped record of the key AKeyText and writes its line, of kind Exception.
  void DropRecord(std::string_view AKeyText, const std::string& AMessage);
  void CountDropped(std::string_view AKeyText, const TCaughtError& AError);

  std::FILE* FErrors;
  TCsvReport* FReport;
  int64_t FErrorCount = 0;
  TByteBuffer FKeyBuffer;
  TByteBuffer FValueBuffer;
};

// A bad command line: its line on standard error, exit status kExitUsage, and nothing on
// standard output. Of kind Exception, the kind its lines have always named.
class EBadCall : public Exception {
 public:
  using Exception::Exception;
};

struct TCommandLine {
  std::string InputFileName;   // empty: standard input
  std::string OutputFileName;  // empty: standard output
  std::string ReportFileName;  // empty: no report
};

// Reads the arguments (without the program name) into ACommandLine, options compared
// case-insensitively: "-fi", "-fo" and "--report" take the next argument, whatever it is
// ("-fi --help" names the file --help); a later option overrides an earlier one.
// "--help"/"-h" writes the usage and "--version" the version to AOut, when met before a
// bad argument. Returns the exit status when the run ends here, nullopt to go on. Raises
// EBadCall when one of them is the last argument and at the first argument that is
// neither an option nor an option's value ("Unknown option: -x; try --help",
// "Unexpected argument: x; try --help"); EInOutError when AOut cannot be written.
std::optional<int> ParseCommandLine(const std::vector<std::string>& AArgs,
                                    TCommandLine& ACommandLine, std::FILE* AOut);

// Runs quillscrub on the arguments (without the program name): cleans the dump and, with
// --report FILE, writes the CSV of the dropped records (header "Key,Reason") once the
// output is complete. Returns the exit status: kExitOk when the run completed, records
// dropped or not; kExitUsage after a bad call (reading the dump from a terminal is one);
// kExitFailed when it ended by an error (a report over the input or the output is one),
// and when a line for standard error could not be written there. The line of a bad call
// or an error is on standard error.
int RunQuillScrub(const std::vector<std::string>& AArgs);
