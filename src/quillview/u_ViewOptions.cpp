/*
 * Reads the arguments from left to right and stops at the first "--help" or error. Values go into
 * AOptions as they are met, so a bad argument leaves the earlier ones set.
 */
#include "u_ViewOptions.h"

namespace {

constexpr const char* kUsage =
    "usage: quillview [--cache PATH] [--db FILE]\n"
    "  --cache PATH  start with PATH in the cache path box (default: the stored one)\n"
    "  --db FILE     verification database (default: db_verify.db3 in the current folder)\n"
    "Settings are kept in quillmap.ini in the current folder.\n";

int BadCall(std::ostream& AErr, const std::string& AText) {
  AErr << "quillview: " << AText << '\n' << kUsage;
  return kViewExitUsage;
}

}  // namespace

int ParseViewOptions(const std::vector<std::string>& AArgs, TMainInfoStartOptions& AOptions,
                     std::ostream& AOut, std::ostream& AErr) {
  for (size_t i = 0; i < AArgs.size(); ++i) {
    const std::string& arg = AArgs[i];
    if (arg == "--help" || arg == "-h") {
      AOut << kUsage;
      return 0;
    }
    if (arg != "--cache" && arg != "--db") return BadCall(AErr, "unknown argument: " + arg);
    if (i + 1 == AArgs.size() || AArgs[i + 1].empty()) {
      return BadCall(AErr, arg + " needs a value");
    }
    // Stepping i here keeps the value from being read as an option. It is taken as it stands:
    // "--cache --db" makes "--db" the path. A repeated option overrides the earlier one.
    const std::string& value = AArgs[++i];
    if (arg == "--cache") {
      AOptions.CachePath = value;
    } else {
      AOptions.DbFileName = value;
    }
  }
  return kViewContinue;
}
