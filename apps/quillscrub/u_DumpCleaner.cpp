#include "u_DumpCleaner.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "u_CsvReport.h"
#include "u_FileAccess.h"
#include "u_ProgramShell.h"
#include "u_RecordCheck.h"
#include "u_StandardStreams.h"
#include "u_StrUtils.h"
#include "u_Version.h"

namespace {

// The lines the two failures name, a fixed part of their messages.
constexpr int kNoReaderLine = 129;
constexpr int kNoWriterLine = 130;

constexpr const char* kHeaderLines[] = {"VERSION=3", "format=bytevalue", "type=btree",
                                        "db_pagesize=1024", "HEADER=END"};

constexpr const char* kUsage =
    "Usage: quillscrub [-fi INPUT] [-fo OUTPUT] [--report FILE]\n"
    "Cleans a Berkeley DB dump in hexadecimal form (db5.3_dump's output): every key/value\n"
    "record is checked against the tile record formats, the bad ones are dropped and\n"
    "reported on standard error, and a dump that db5.3_load accepts is written.\n"
    "\n"
    "  -fi INPUT      read the dump from INPUT (default: standard input, not a terminal)\n"
    "  -fo OUTPUT     write the clean dump to OUTPUT (default: standard output)\n"
    "  --report FILE  write the dropped records to FILE as CSV: Key,Reason\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the version and exit\n"
    "\n"
    "The digits are written in lower case. OUTPUT is written to a temporary file beside\n"
    "it and replaces it only when the run completed; on standard output a failed run\n"
    "ends with a line that makes db5.3_load fail (use set -o pipefail in a pipeline).\n"
    "\n"
    "Exit status: 0 when the run completed, whether or not records were dropped;\n"
    "1 when it ended by an error; 2 after a bad command line.\n";

// An option that takes the next argument as its value, whatever that argument is.
struct TValueOption {
  const char* Name;  // in lower case
  std::string TCommandLine::*Target;
  const char* Missing;  // the message when the option is the last argument
};

constexpr TValueOption kValueOptions[] = {
    {"-fi", &TCommandLine::InputFileName, "Input file name not specified!"},
    {"-fo", &TCommandLine::OutputFileName, "Output file name not specified!"},
    {"--report", &TCommandLine::ReportFileName, "Report file name not specified!"},
};

// The header of the report of dropped records.
constexpr std::string_view kReportHeader = "Key,Reason";

const TValueOption* ValueOptionNamed(std::string_view ALowerName) {
  for (const TValueOption& option : kValueOptions) {
    if (ALowerName == option.Name) return &option;
  }
  return nullptr;
}

// The message of an argument that is neither an option nor an option's value.
std::string StrayArgumentText(const std::string& AArg) {
  const bool looksLikeOption = AArg.size() > 1 && AArg[0] == '-';
  return (looksLikeOption ? "Unknown option: " : "Unexpected argument: ") + AArg + "; try --help";
}

// Lengths of the hexadecimal text of an 8-byte key and of a 10-byte versioned key.
bool IsKeyLength(size_t ALength) { return ALength == 16 || ALength == 20; }

std::string LongLineMessage(std::string_view AStart) {
  return "Line too long (over " + std::to_string(kMaxLineLength) +
         " characters): " + std::string(AStart) + "...";
}

// A dump that ends with the mark of a failed run is incomplete; it must not be cleaned
// into one that looks complete.
void RefuseFailedRunMark(std::string_view ALine) {
  if (ALine == kFailedRunLine)
    throw Exception("The input is the incomplete output of a failed run");
}

// Skips every line up to and including the first "HEADER=END".
void SkipHeader(TInputReader& AReader) {
  while (!AReader.IsEof()) {
    const std::string_view line = AReader.ReadLine();
    if (AReader.LineTooLong()) throw Exception(LongLineMessage(line));
    if (line == "HEADER=END") return;
    RefuseFailedRunMark(line);
  }
}

// The fault of a record whose text AText cannot be read: AWhat, then the quoted text.
TCaughtError TextFault(const char* AWhat, std::string_view AText) {
  return Describe(Exception(AWhat + QuoteText(AText)));
}

// Writes ALine and a line end to AErrors; returns 0, or the errno of the failed write. A
// standard error the run was started without (EBADF) takes nothing and fails nothing.
int WriteErrorLine(std::FILE* AErrors, std::string ALine) {
  ALine += '\n';
  if (std::fwrite(ALine.data(), 1, ALine.size(), AErrors) == ALine.size() &&
      std::fflush(AErrors) == 0)
    return 0;
  return errno == EBADF ? 0 : errno;
}

// Writes the line of AError to AErrors: "quillscrub: [<kind>] <message>".
int WriteFaultLine(std::FILE* AErrors, const TCaughtError& AError) {
  return WriteErrorLine(AErrors, ErrorLine("quillscrub", AError));
}

// The key of a dropped record as the report lists it: hexadecimal text in lower case, as
// db5.3_dump writes keys and the other programs' reports list them; other text as read.
std::string ReportedKey(std::string_view AKeyText) {
  const bool hex = std::all_of(AKeyText.begin(), AKeyText.end(),
                               [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
  return hex ? LowerCaseAscii(AKeyText) : std::string(AKeyText);
}

}  // namespace

TDumpCleaner::TDumpCleaner(std::FILE* AErrors, TCsvReport* AReport)
    : FErrors(AErrors), FReport(AReport) {}

void TDumpCleaner::CleanDump(TInputReader* AReader, TOutputWriter* AWriter) {
  Assert(AReader != nullptr, "quillscrub", kNoReaderLine);
  Assert(AWriter != nullptr, "quillscrub", kNoWriterLine);
  FKeyBuffer.Release();
  FValueBuffer.Release();
  try {
    CopyRecords(*AReader, *AWriter);
  } catch (...) {
    FKeyBuffer.Release();
    FValueBuffer.Release();
    throw;
  }
  FKeyBuffer.Release();
  FValueBuffer.Release();
}

void TDumpCleaner::CopyRecords(TInputReader& AReader, TOutputWriter& AWriter) {
  for (const char* line : kHeaderLines) AWriter.WriteLine(line);
  SkipHeader(AReader);
  std::string key;
  while (!AReader.IsEof()) {
    const std::string_view line = AReader.ReadLine();
    if (AReader.LineTooLong()) {
      DropRecord({}, LongLineMessage(line));
    } else if (IsKeyLength(line.size())) {
      key.assign(line);
      CopyRecordOf(key, AReader, AWriter);
    } else {
      // Other lines are skipped: this is how "DATA=END" and stray lines disappear.
      RefuseFailedRunMark(line);
    }
  }
  AWriter.WriteLine("DATA=END");
}

void TDumpCleaner::CopyRecordOf(std::string& AKey, TInputReader& AReader, TOutputWriter& AWriter) {
  for (;;) {
    // Read without an end-of-input test, so that a key on the last line gets an empty value.
    const std::string_view value = AReader.ReadLine();
    if (AReader.LineTooLong()) {
      DropRecord(AKey, LongLineMessage(value));
      return;
    }
    // A value of a key's length (such as an empty versioned meta value) is the value
    // when it makes a record that passes; otherwise it is the next key.
    const bool keyLength = IsKeyLength(value.size());
    if (keyLength ? RecordPasses(AKey, value) : CheckRecord(AKey, value)) {
      AWriter.WriteHexLine(AKey);
      AWriter.WriteHexLine(value);
      return;
    }
    if (!keyLength) return;
    DropRecord(AKey, "Key without a value: " + QuoteText(AKey));
    AKey.assign(value);
  }
}

bool TDumpCleaner::CheckRecord(std::string_view AKeyText, std::string_view AValueText) {
  const std::optional<TCaughtError> fault = RecordFault(AKeyText, AValueText);
  if (fault) CountDropped(AKeyText, *fault);
  return !fault;
}

bool TDumpCleaner::RecordPasses(std::string_view AKeyText, std::string_view AValueText) {
  return !RecordFault(AKeyText, AValueText);
}

std::optional<TCaughtError> TDumpCleaner::RecordFault(std::string_view AKeyText,
                                                      std::string_view AValueText) {
  if (!IsHexText(AKeyText)) return TextFault("Invalid hex string: ", AKeyText);
  if (!IsHexText(AValueText)) return TextFault("Invalid hex string: ", AValueText);
  if (!HexToBuffer(AKeyText, FKeyBuffer)) {
    return TextFault("Can't convert str to binary: ", AKeyText);
  }
  if (!HexToBuffer(AValueText, FValueBuffer)) {
    return TextFault("Can't convert str to binary: ", AValueText);
  }
  return CheckRecordData(FKeyBuffer.Data.get(), FKeyBuffer.Size, FValueBuffer.Data.get(),
                         FValueBuffer.Size, AKeyText, AValueText);
}

void TDumpCleaner::DropRecord(std::string_view AKeyText, const std::string& AMessage) {
  CountDropped(AKeyText, {"Exception", AMessage});
}

void TDumpCleaner::CountDropped(std::string_view AKeyText, const TCaughtError& AError) {
  ++FErrorCount;
  // The line is part of what the run gives; a run that cannot give it fails.
  if (const int error = LogException(AError)) RaiseInOutError(error);
  if (FReport) FReport->AddRow({ReportedKey(AKeyText), AError.Message});
}

int TDumpCleaner::LogException(const TCaughtError& AError) {
  return WriteFaultLine(FErrors, AError);
}

int TDumpCleaner::WriteSummary() {
  return WriteErrorLine(
      FErrors, "quillscrub: Found " + std::to_string(FErrorCount) + " errors due cleaning");
}

std::optional<int> ParseCommandLine(const std::vector<std::string>& AArgs,
                                    TCommandLine& ACommandLine, std::FILE* AOut) {
  ACommandLine = TCommandLine{};
  for (size_t i = 0; i < AArgs.size(); ++i) {
    const std::string arg = LowerCaseAscii(AArgs[i]);
    if (const TValueOption* option = ValueOptionNamed(arg)) {
      if (i + 1 == AArgs.size()) throw EBadCall(option->Missing);
      ACommandLine.*option->Target = AArgs[++i];
    } else if (arg == "--help" || arg == "-h") {
      WriteAnswer(AOut, kUsage);
      return kExitOk;
    } else if (arg == "--version") {
      WriteAnswer(AOut, std::string("quillscrub ") + kQuillVersion + "\n");
      return kExitOk;
    } else {
      throw EBadCall(StrayArgumentText(AArgs[i]));
    }
  }
  return std::nullopt;
}

namespace {

// Refuses, before the run, a report that would be written over the input or the output,
// or that cannot be written at all.
void CheckReportFile(const std::string& AFileName, const TInputReader& AReader,
                     const TOutputWriter& AWriter) {
  if (IsOpenFileNamed(AReader.Fd(), AFileName))
    throw Exception("Input and report are the same file");
  if (AWriter.WouldBeReplacedBy(AFileName)) throw Exception("Output and report are the same file");
  TCsvReport::CheckWritable(AFileName);
}

// Cleans the dump that ACommandLine names into its output, and writes the report it asks
// for once the output is complete; returns the exit status.
int CleanNamedDump(const TCommandLine& ACommandLine) {
  TCsvReport report("quillscrub", kReportHeader);
  const bool reporting = !ACommandLine.ReportFileName.empty();
  TDumpCleaner cleaner(stderr, reporting ? &report : nullptr);
  TInputReader reader;
  // Until it is closed, the writer's output counts as failed: a temporary file is
  // removed, standard output ends with a line that db5.3_load refuses.
  TOutputWriter writer;
  // The input first: when both are bad, its fault is the one reported, and a missing
  // input leaves no output file behind.
  if (!ACommandLine.InputFileName.empty()) reader.Open(ACommandLine.InputFileName);
  if (!ACommandLine.OutputFileName.empty()) writer.Open(ACommandLine.OutputFileName);
  if (writer.IsFileOf(reader.Fd())) throw Exception("Input and output are the same file");
  if (reporting) CheckReportFile(ACommandLine.ReportFileName, reader, writer);
  cleaner.CleanDump(&reader, &writer);
  reader.Close();
  writer.Close();
  if (reporting) report.Write(ACommandLine.ReportFileName);
  if (cleaner.ErrorCount() != 0 && cleaner.WriteSummary() != 0) return kExitFailed;
  return kExitOk;
}

}  // namespace

int RunQuillScrub(const std::vector<std::string>& AArgs) {
  try {
    // Read before any output is made, so that a bad call writes nothing there.
    TCommandLine commandLine;
    if (const auto exitCode = ParseCommandLine(AArgs, commandLine, stdout)) return *exitCode;
    // A dump is not typed: a run reading a terminal would wait for what never comes.
    if (commandLine.InputFileName.empty() && IsTerminal(STDIN_FILENO)) {
      throw EBadCall("Standard input is a terminal; give the dump with -fi FILE or through a pipe");
    }
    return CleanNamedDump(commandLine);
  } catch (const EBadCall& e) {
    static_cast<void>(WriteFaultLine(stderr, Describe(e)));
    return kExitUsage;
  } catch (...) {
    // Where standard error takes no line either, the exit status alone tells.
    static_cast<void>(WriteFaultLine(stderr, DescribeCurrentException()));
    return kExitFailed;
  }
}
