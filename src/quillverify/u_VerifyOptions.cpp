/*
 * Describes quillverify's command line as a table of options, each tied to the field of the
 * caller's TVerifyOptions that receives its value.
 */
#include "u_VerifyOptions.h"

#include <charconv>

namespace {

constexpr unsigned kMaxJobs = 1024;

constexpr const char* kDescription =
    "Verifies the tile files of a cache with Berkeley DB and records the outcomes in the\n"
    "verification database.";

// Accepts digits only: from_chars takes no sign or leading space for an unsigned number, the end
// test refuses "4x", and an overflow sets ec. AJobs keeps its value when the text is refused.
bool ParseJobs(const std::string& AText, unsigned& AJobs) {
  unsigned jobs = 0;
  const auto [end, ec] = std::from_chars(AText.data(), AText.data() + AText.size(), jobs);
  if (ec != std::errc() || end != AText.data() + AText.size() || jobs == 0 || jobs > kMaxJobs) {
    return false;
  }
  AJobs = jobs;
  return true;
}

}  // namespace

// The jobs entry holds a reference to AOptions, which must therefore outlive the reader.
TOptionReader VerifyOptionReader(TVerifyOptions& AOptions) {
  return TOptionReader(
      "quillverify", kDescription,
      {TextOption("--db", "FILE", std::string("the verification database (default: ") + kVerifyCacheFileName + ")",
                  AOptions.DbFileName),
       FlagOption("--all", "verify every tile file, also those recorded OK or Error and unchanged", AOptions.All),
       FlagOption("--deep", "also check every record of .sdb and .sdbv files", AOptions.Deep),
       ValueOption("--jobs", "N", "verify on N worker threads (default: the number of cores)",
                   [&AOptions](const std::string& AValue) {
                     // An empty text stands for an accepted value, any other is the error message.
                     return ParseJobs(AValue, AOptions.Jobs)
                                ? std::string()
                                : "--jobs needs a number from 1 to " + std::to_string(kMaxJobs);
                   }),
       TextOption("--trace", "FILE", "write the verification database's trace to FILE", AOptions.TraceFile),
       Positional("CACHE_ROOT", "cache root", AOptions.CacheRoot, true)});
}
