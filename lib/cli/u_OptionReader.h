// A program's command line, read from one table: options with a value ("--db FILE" or
// "--db=FILE"), flags, either of them also by a short name ("-j N", "-j4", "-n"),
// positional arguments, "--" to end the options, and "--help" ("-h") and "--version",
// which every table has. The usage text is made from the same table.
// The reading is CLI11's; the reader gives it ninja's contract: Read returns an exit
// status, or kContinue when the program is to run.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "u_ExitStatus.h"

// What TOptionReader::Read returns when the command line asks for a run.
inline constexpr int kContinue = -1;

// Checks and stores a value; returns "" when it is good, else the text of the bad call.
using TOptionTaker = std::function<std::string(const std::string& AValue)>;

// One row of the table. Make rows with FlagOption, ValueOption, TextOption, Positional.
struct TOptionSpec {
  std::string Name;       // "--db"; a positional's name is its usage word, e.g. "CACHE_ROOT"
  std::string ValueName;  // an option's value in the usage, e.g. "FILE"; empty for a flag
  std::string Help;       // the usage line; for a positional, its label in messages
  TOptionTaker Take;      // a flag's taker is called with ""
  bool IsPositional = false;
  bool Required = false;  // positionals: missing, empty or blank is a bad call
  std::string Short{};    // "-j"; empty for none
};

// A flag: sets ATarget to AValue when given.
TOptionSpec FlagOption(std::string AName, std::string AHelp, bool& ATarget, bool AValue = true);
// An option whose value ATake checks and stores.
TOptionSpec ValueOption(std::string AName, std::string AValueName, std::string AHelp,
                        TOptionTaker ATake);
// An option whose value is stored in ATarget as given.
TOptionSpec TextOption(std::string AName, std::string AValueName, std::string AHelp,
                       std::string& ATarget);
// Returns ASpec, also taken by the short name AShort ("-j").
TOptionSpec WithShort(std::string AShort, TOptionSpec ASpec);
// A positional argument, stored in ATarget; ALabel names it in messages ("cache root").
// A table's positionals take the plain arguments in their order; one argument more than
// they take is "more than one <the last one's label>".
TOptionSpec Positional(std::string AName, std::string ALabel, std::string& ATarget, bool ARequired);

class TOptionReader {
 public:
  // ADescription is printed below the synopsis; it may be empty.
  TOptionReader(std::string AProgram, std::string ADescription, std::vector<TOptionSpec> ATable);

  const std::string& Program() const { return FProgram; }
  // Returns the usage: synopsis, description, one line per option.
  std::string Usage() const;

  // Reads AArgs (the arguments after the program name) into the table's targets.
  // Returns kContinue for a run; kExitOk after "--help" (the usage on AOut) or
  // "--version" ("PROGRAM VERSION" on AOut, e.g. "quillscan 0.1.0.0"); kExitUsage after a
  // bad call, with "PROGRAM: MESSAGE" and "Try 'PROGRAM --help' for more information." on
  // AErr.
  [[nodiscard]] int Read(const std::vector<std::string>& AArgs, std::ostream& AOut,
                         std::ostream& AErr) const;

 private:
  std::string Synopsis() const;

  std::string FProgram;
  std::string FDescription;
  std::vector<TOptionSpec> FTable;
};
