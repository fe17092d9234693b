#include "u_VerifyOptions.h"

#include <charconv>
#include <string_view>

#include "u_Tools.h"

namespace {

constexpr unsigned kMaxJobs = 1024;

// Splits "--name=value" into name and value; returns whether there was a value.
bool SplitInlineValue(std::string_view AArg, std::string_view& AName, std::string& AValue) {
  const size_t eq = AArg.find('=');
  if (AArg.substr(0, 2) != "--" || eq == std::string_view::npos) {
    AName = AArg;
    return false;
  }
  AName = AArg.substr(0, eq);
  AValue = std::string(AArg.substr(eq + 1));
  return true;
}

bool ParseJobs(const std::string& AText, unsigned& AJobs) {
  unsigned jobs = 0;
  const auto [end, ec] = std::from_chars(AText.data(), AText.data() + AText.size(), jobs);
  if (ec != std::errc() || end != AText.data() + AText.size() || jobs == 0 || jobs > kMaxJobs) {
    return false;
  }
  AJobs = jobs;
  return true;
}

int BadCall(std::ostream& AErr, const std::string& AMessage) {
  AErr << "quillverify: " << AMessage << "\n"
       << "Try 'quillverify --help' for more information.\n";
  return kExitUsage;
}

}  // namespace

std::string VerifyUsage() {
  return "Usage: quillverify [--db FILE] [--all] [--deep] [--jobs N] [--trace FILE] CACHE_ROOT\n"
         "Verifies the tile files of a cache with Berkeley DB and records the outcomes in the\n"
         "verification database.\n"
         "\n"
         "  --db FILE      the verification database (default: db_verify.db3)\n"
         "  --all          verify every tile file, also those recorded OK or Error and unchanged\n"
         "  --deep         also check every record of .sdb and .sdbv files\n"
         "  --jobs N       verify on N worker threads (default: the number of cores)\n"
         "  --trace FILE   write the verification database's trace to FILE\n"
         "  --help         show this text\n"
         "  --version      show the version\n";
}

int ParseVerifyCommandLine(int AArgCount, const char* const* AArgs, TVerifyOptions& AOptions,
                           std::ostream& AOut, std::ostream& AErr) {
  bool rootSeen = false;
  bool optionsDone = false;
  for (int i = 0; i < AArgCount; ++i) {
    const std::string_view arg = AArgs[i];
    std::string_view name;
    std::string value;
    const bool hasInline = !optionsDone && SplitInlineValue(arg, name, value);
    const bool isOption = !optionsDone && arg.size() > 1 && arg[0] == '-';
    // Returns whether the option's value is there, taking it from the next argument.
    auto takeValue = [&]() {
      if (hasInline) return true;
      if (i + 1 >= AArgCount) return false;
      value = AArgs[++i];
      return true;
    };
    if (!isOption) {
      if (rootSeen) return BadCall(AErr, "more than one cache root: " + std::string(arg));
      AOptions.CacheRoot = std::string(arg);
      rootSeen = true;
    } else if (arg == "--") {
      optionsDone = true;
    } else if (arg == "--help" || arg == "-h") {
      AOut << VerifyUsage();
      return kExitOk;
    } else if (arg == "--version") {
      AOut << "quillverify " << GetVersionText() << "\n";
      return kExitOk;
    } else if (arg == "--all" || arg == "--deep") {
      (arg == "--all" ? AOptions.All : AOptions.Deep) = true;
    } else if (name == "--db" || name == "--trace") {
      if (!takeValue() || value.empty()) return BadCall(AErr, std::string(name) + " needs a file name");
      (name == "--db" ? AOptions.DatabaseFile : AOptions.TraceFile) = value;
    } else if (name == "--jobs") {
      if (!takeValue() || !ParseJobs(value, AOptions.Jobs)) {
        return BadCall(AErr, "--jobs needs a number from 1 to " + std::to_string(kMaxJobs));
      }
    } else {
      return BadCall(AErr, "unknown option: " + std::string(arg));
    }
  }
  if (!rootSeen || AOptions.CacheRoot.empty()) return BadCall(AErr, "no cache root given");
  return kContinue;
}
