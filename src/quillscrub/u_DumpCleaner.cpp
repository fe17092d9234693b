/*
 * Turns a hexadecimal key/value dump into one that holds just the records passing the checks.
 * RunQuillScrub reads the arguments, opens the files and calls CleanDump, whose CopyRecords loop
 * writes a fixed header, skips the input's own, pairs key lines with value lines and puts each
 * pair to CheckRecord. A bad record is an exception that CheckRecord turns into an error line and
 * a count, so the loop goes on. A read or write error passes through instead and ends the run with
 * kExitFailed. The two byte buffers are shared by the records of a dump.
 */
#include "u_DumpCleaner.h"

#include "u_ProgramShell.h"
#include "u_RecordCheck.h"
#include "u_StrUtils.h"
#include "u_Version.h"

namespace {

// The lines the two failures name, a fixed part of their messages.
constexpr int kNoReaderLine = 129;
constexpr int kNoWriterLine = 130;

// Written in place of the input's header, whose lines are read and dropped, so these settings hold
// whatever the input declared.
constexpr const char* kHeaderLines[] = {"VERSION=3", "format=bytevalue", "type=btree", "db_pagesize=1024",
                                        "HEADER=END"};

constexpr const char* kUsage =
    "Usage: quillscrub [-fi INPUT] [-fo OUTPUT]\n"
    "Cleans a Berkeley DB dump in hexadecimal form (db5.3_dump's output): every key/value\n"
    "record is checked against the tile record formats, the bad ones are dropped and\n"
    "reported on standard error, and a dump that db5.3_load accepts is written.\n"
    "\n"
    "  -fi INPUT   read the dump from INPUT (default: standard input)\n"
    "  -fo OUTPUT  write the clean dump to OUTPUT (default: standard output)\n"
    "  -h, --help  print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "Exit status: 0 when the run completed, whether or not records were dropped;\n"
    "1 when it ended by an error.\n";

// Lengths of the hexadecimal text of an 8-byte key and of a 10-byte versioned key.
bool IsKeyLength(size_t ALength) { return ALength == 16 || ALength == 20; }

// The line is put together first, so that it goes out in one fwrite, and is flushed before the
// program goes on.
void WriteErrorLine(std::FILE* AErrors, const std::string& AText) {
  const std::string line = "quillscrub: " + AText + "\n";
  std::fwrite(line.data(), 1, line.size(), AErrors);
  std::fflush(AErrors);
}

}  // namespace

TDumpCleaner::TDumpCleaner(std::FILE* AErrors) : FErrors(AErrors) {}

// FErrorCount is not reset here: a second dump cleaned by the same object adds to the count of the
// first.
void TDumpCleaner::CleanDump(TInputReader* AReader, TOutputWriter* AWriter) {
  Assert(AReader != nullptr, "quillscrub", kNoReaderLine);
  Assert(AWriter != nullptr, "quillscrub", kNoWriterLine);
  FKeyBuffer.Release();
  FValueBuffer.Release();
  try {
    CopyRecords(*AReader, *AWriter);
  } catch (...) {
    // The buffers are given up on the error path too; the exception itself goes on to the caller
    // unchanged.
    FKeyBuffer.Release();
    FValueBuffer.Release();
    throw;
  }
  FKeyBuffer.Release();
  FValueBuffer.Release();
}

void TDumpCleaner::CopyRecords(TInputReader& AReader, TOutputWriter& AWriter) {
  for (const char* line : kHeaderLines) AWriter.WriteLine(line);
  // Until HEADER=END has been read no line can be a key. An input without that line therefore
  // gives just the header and DATA=END.
  bool headerDone = false;
  // The key needs a copy of its own, because a view from ReadLine ends with the next call. The
  // value may stay a view: nothing more is read before it is written.
  std::string key;
  while (!AReader.IsEof()) {
    const std::string_view line = AReader.ReadLine();
    if (!headerDone) {
      headerDone = line == "HEADER=END";
      continue;
    }
    // ReadLine has already removed the leading space of a dump line, so the length counts digits
    // alone. DATA=END has 8 characters and is passed over here.
    if (!IsKeyLength(line.size())) continue;
    // Of a run of key-length lines the last is the key; the value line is read without
    // an end-of-input test, so a key on the last line gets an empty value.
    key.assign(line);
    std::string_view value = AReader.ReadLine();
    // Ends at the end of the input as well, where ReadLine returns an empty text, which is no key
    // length.
    while (IsKeyLength(value.size())) {
      key.assign(value);
      value = AReader.ReadLine();
    }
    if (CheckRecord(key, value)) {
      // Puts back the space that ReadLine trimmed and that marks a data line of the dump: a
      // 16-digit key becomes a line of 17 characters.
      AWriter.Write(" ");
      AWriter.WriteLine(key);
      AWriter.Write(" ");
      AWriter.WriteLine(value);
    }
  }
  AWriter.WriteLine("DATA=END");
}

// Catches whatever a check throws, since one bad record must not end the run. Nothing is written
// to the output inside the try, so output errors are not taken for bad records.
bool TDumpCleaner::CheckRecord(std::string_view AKeyText, std::string_view AValueText) {
  try {
    CheckRecordTexts(AKeyText, AValueText);
    return true;
  } catch (...) {
    ++FErrorCount;
    LogException(DescribeCurrentException());
    return false;
  }
}

// The length test comes first because HexToBuffer halves the length and would ignore an odd last
// digit; wrong digits are found by HexToBuffer itself. An empty value, as after a key on the last
// line, fails the second test.
void TDumpCleaner::CheckRecordTexts(std::string_view AKeyText, std::string_view AValueText) {
  if (!IsHexText(AKeyText)) throw Exception("Invalid hex string: " + std::string(AKeyText));
  if (!IsHexText(AValueText)) throw Exception("Invalid hex string: " + std::string(AValueText));
  if (!HexToBuffer(AKeyText, FKeyBuffer)) {
    throw Exception("Can't convert str to binary: " + std::string(AKeyText));
  }
  if (!HexToBuffer(AValueText, FValueBuffer)) {
    throw Exception("Can't convert str to binary: " + std::string(AValueText));
  }
  CheckRecordData(FKeyBuffer.Data.get(), FKeyBuffer.Size, FValueBuffer.Data.get(), FValueBuffer.Size,
                  AKeyText, AValueText);
}

// Serves both a dropped record and the error that ends the run.
void TDumpCleaner::LogException(const TCaughtError& AError) {
  const std::string line = ErrorLine("quillscrub", AError) + "\n";
  std::fwrite(line.data(), 1, line.size(), FErrors);
  std::fflush(FErrors);
}

void TDumpCleaner::WriteSummary() {
  WriteErrorLine(FErrors, "Found " + std::to_string(FErrorCount) + " errors due cleaning");
}

// A returned code means the call is already answered and no run follows; nullopt asks for the run.
// Of a repeated option the last value counts, and an argument that matches no option is passed
// over.
std::optional<int> ParseCommandLine(const std::vector<std::string>& AArgs, TCommandLine& ACommandLine,
                                    std::FILE* AOut) {
  ACommandLine = TCommandLine{};
  const size_t count = AArgs.size();
  for (size_t i = 0; i < count; ++i) {
    // Lower case is for comparing only; the file names are taken from AArgs and keep their case.
    const std::string arg = LowerCaseAscii(AArgs[i]);
    const bool hasNext = i + 1 < count;
    if (arg == "-fi") {
      if (!hasNext) throw Exception("Input file name not specified!");
      ACommandLine.InputFileName = AArgs[i + 1];
    }
    if (arg == "-fo") {
      if (!hasNext) throw Exception("Output file name not specified!");
      ACommandLine.OutputFileName = AArgs[i + 1];
    }
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, AOut);
      return kExitOk;
    }
    if (arg == "--version") {
      std::fprintf(AOut, "quillscrub %s\n", kQuillVersion);
      return kExitOk;
    }
  }
  return std::nullopt;
}

int RunQuillScrub(const std::vector<std::string>& AArgs) {
  // Declared outside the try so that the handler can still log through it, after the reader and
  // writer have been destroyed.
  TDumpCleaner cleaner(stderr);
  try {
    TInputReader reader;
    TOutputWriter writer;
    TCommandLine commandLine;
    if (const auto exitCode = ParseCommandLine(AArgs, commandLine, stdout)) return *exitCode;
    // The input is opened first: a missing input file leaves no output file behind.
    if (!commandLine.InputFileName.empty()) reader.Open(commandLine.InputFileName);
    if (!commandLine.OutputFileName.empty()) writer.Open(commandLine.OutputFileName);
    cleaner.CleanDump(&reader, &writer);
    // Closed explicitly because the destructor drops write errors: a full disk found at this last
    // flush must still give kExitFailed.
    writer.Close();
    reader.Close();
    if (cleaner.ErrorCount() != 0) cleaner.WriteSummary();
    return kExitOk;
  } catch (...) {
    cleaner.LogException(DescribeCurrentException());
    return kExitFailed;
  }
}
