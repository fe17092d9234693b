/*
 * Parses the arguments of quillscan into TQuillScanOptions and answers --help, --version and bad
 * calls itself. TArgsParser walks the arguments once: Run tells roots from options, Option splits
 * off the value, and Value stores it, using ParseSort and ParseFormat. An error travels back as a
 * text, with an empty text meaning success. ParseQuillScanArgs then turns the result into printed
 * output and a return code.
 */
#include "u_QuillScanOptions.h"

#include <optional>
#include <string_view>

#include "u_FileListCells.h"
#include "u_StrUtils.h"
#include "u_Tools.h"

namespace {

constexpr const char* kUsage =
    "Usage: quillscan [--db FILE] [--hide-ok] [--hide-unknown] [--ignore-unavailable]\n"
    "                 [--sort COLUMN[:desc]] [--format text|csv|json] CACHE_ROOT\n"
    "\n"
    "Scans the tile cache below CACHE_ROOT and prints one row per listed file (Num,\n"
    "FileName, Status, Size, Verified), then the size and count totals.\n"
    "\n"
    "  --db FILE             verification database (default: db_verify.db3)\n"
    "  --hide-ok             do not list files verified OK\n"
    "  --hide-unknown        do not list files of unknown state\n"
    "  --ignore-unavailable  go on when the database cannot be opened; every tile file\n"
    "                        then counts as unknown\n"
    "  --sort COLUMN[:desc]  order rows by FileName, Status, Size or Verified\n"
    "  --format FORMAT       text (tab-separated, default), csv or json\n"
    "  --help                show this help\n"
    "  --version             show the version\n";

// Returns the column of a --sort value (case ignored), or nothing.
std::optional<int> SortColumnByName(std::string_view AName) {
  // Starts at flcFileName, so a column before it cannot be named in --sort.
  for (int column = flcFileName; column < kFileListColumnCount; ++column) {
    if (SameText(AName, kFileListColumnNames[column])) return column;
  }
  return std::nullopt;
}

// "Size:desc" splits at the colon into the name "Size" and the direction "desc"; no colon means
// ascending. "Size:" has an empty direction and is refused. AOptions is written only after both
// parts are accepted.
bool ParseSort(std::string_view AValue, TQuillScanOptions& AOptions) {
  std::string_view name = AValue;
  bool descending = false;
  if (const size_t colon = AValue.find(':'); colon != std::string_view::npos) {
    const std::string_view direction = AValue.substr(colon + 1);
    if (!SameText(direction, "desc") && !SameText(direction, "asc")) return false;
    descending = SameText(direction, "desc");
    name = AValue.substr(0, colon);
  }
  const std::optional<int> column = SortColumnByName(name);
  if (!column) return false;
  AOptions.SortColumn = *column;
  AOptions.SortDescending = descending;
  return true;
}

// Unlike the sort column, the format name must match in case: "CSV" is refused.
bool ParseFormat(std::string_view AValue, TQuillScanOptions& AOptions) {
  if (AValue == "text") {
    AOptions.Format = TOutputFormat::Text;
  } else if (AValue == "csv") {
    AOptions.Format = TOutputFormat::Csv;
  } else if (AValue == "json") {
    AOptions.Format = TOutputFormat::Json;
  } else {
    return false;
  }
  return true;
}

// Walks the arguments into the options.
class TArgsParser {
 public:
  TArgsParser(const std::vector<std::string>& AArgs, TQuillScanOptions& AOptions)
      : FArgs(AArgs), FOptions(AOptions) {}

  // Returns "" when the call is good, else the error text; notes --help and --version.
  std::string Run(bool& AHelp, bool& AVersion) {
    bool optionsEnded = false, haveRoot = false;
    for (FIndex = 0; FIndex < FArgs.size(); ++FIndex) {
      const std::string& arg = FArgs[FIndex];
      // After "--" an argument that starts with a dash is taken as the cache root. An empty
      // argument also counts as a root, so a second one after it is an error.
      if (optionsEnded || arg.empty() || arg[0] != '-') {
        if (haveRoot) return "more than one cache root: " + arg;
        FOptions.CacheRoot = arg, haveRoot = true;
      } else if (arg == "--") {
        optionsEnded = true;
      } else if (arg == "--help" || arg == "-h") {
        AHelp = true;
      } else if (arg == "--version") {
        AVersion = true;
      } else if (std::string error = Option(arg); !error.empty()) {
        return error;
      }
    }
    // A missing cache root is no error here; CacheRoot then stays as it was.
    return std::string();
  }

 private:
  std::string Option(const std::string& AArg) {
    // Splits at the first equals sign, so "--db=a=b" gives the name "--db" and the value "a=b".
    // Without one, eq is npos and substr returns the whole argument.
    const size_t eq = AArg.find('=');
    const std::string name = AArg.substr(0, eq);
    if (name == "--hide-ok" || name == "--hide-unknown" || name == "--ignore-unavailable") {
      if (eq != std::string::npos) return "option " + name + " takes no value";
      if (name == "--hide-ok") FOptions.ShowOk = false;
      if (name == "--hide-unknown") FOptions.ShowUnk = false;
      if (name == "--ignore-unavailable") FOptions.IgnoreUnavailable = true;
      return std::string();
    }
    if (name != "--db" && name != "--sort" && name != "--format") {
      return "unknown option: " + AArg;
    }
    std::string value;
    if (eq != std::string::npos) {
      value = AArg.substr(eq + 1);
    } else if (FIndex + 1 < FArgs.size()) {
      // Moves FIndex onto the value, so that Run's loop does not read it again as an argument. The
      // value is taken whatever it looks like: in "--db --hide-ok" the file name is "--hide-ok".
      value = FArgs[++FIndex];
    } else {
      return "option " + name + " needs a value";
    }
    return Value(name, value);
  }

  std::string Value(const std::string& AName, const std::string& AValue) {
    if (AName == "--db") {
      if (AValue.empty()) return "option --db needs a file name";
      FOptions.DbFileName = AValue;
    } else if (AName == "--sort") {
      // Option lets only --db, --sort and --format through, so the branch after this one needs no
      // name test.
      if (!ParseSort(AValue, FOptions)) return "bad sort column: " + AValue;
    } else if (!ParseFormat(AValue, FOptions)) {
      return "bad format: " + AValue;
    }
    return std::string();
  }

  const std::vector<std::string>& FArgs;
  TQuillScanOptions& FOptions;
  // Shared by Run, which steps through the arguments, and Option, which steps over a separate
  // value.
  size_t FIndex = 0;
};

}  // namespace

int ParseQuillScanArgs(const std::vector<std::string>& AArgs, TQuillScanOptions& AOptions,
                       std::ostream& AOut, std::ostream& AErr) {
  bool help = false, version = false;
  // Run goes on after --help, so an error anywhere in the call wins: "--help --bad" ends with
  // kExitUsage. AOptions may be partly filled by then.
  const std::string error = TArgsParser(AArgs, AOptions).Run(help, version);
  if (!error.empty()) {
    AErr << kErrorPrefix << error << "\n" << kUsage;
    return kExitUsage;
  }
  // Tested before version, so a call with both prints the usage.
  if (help) {
    AOut << kUsage;
    return kExitOk;
  }
  if (version) {
    AOut << "quillscan " << GetVersionText() << "\n";
    return kExitOk;
  }
  return kContinue;
}
