/*
 * Builds the reader that fills a TVerifyOptions from quillverify's arguments. Each entry ties one
 * option and its help text to one field of the caller's struct. An option that is not given leaves
 * its field at the default set in the struct.
 */
#include "u_VerifyOptions.h"

#include "u_ProgramOptions.h"

namespace {

constexpr const char* kDescription =
    "Verifies the tile files of a cache with Berkeley DB and records the outcomes in the\n"
    "verification database. PATH is the cache root, a folder inside the cache or one tile\n"
    "file; the cache root is found from the cache's layout.";

}  // namespace

// AOptions must live as long as the reader is used, because parsing writes into its fields. The
// "implies --deep" of the help texts is not applied here: --content and --report set only their
// own fields, and ChecksOf in the run derives the deep check from them.
TOptionReader VerifyOptionReader(TVerifyOptions& AOptions) {
  return TOptionReader(
      "quillverify", kDescription,
      {DbFileOption(AOptions.DbFileName),
       FlagOption("--all", "verify every tile file, also those recorded OK or Error and unchanged",
                  AOptions.All),
       FlagOption("--deep", "also check every record of .sdb and .sdbv files", AOptions.Deep),
       FlagOption("--content", "also check every tile's image, in every tile file (implies --deep)",
                  AOptions.Content),
       JobsOption("verify in N worker processes (default: the number of cores)", AOptions.Jobs),
       QuietOption("no progress bar (the lines are the problems and the summary)", AOptions.Quiet),
       TextOption("--trace", "FILE", "write the verification database's trace to FILE",
                  AOptions.TraceFile),
       TextOption("--report", "FILE", "write the bad records' keys to FILE (CSV; implies --deep)",
                  AOptions.ReportFile),
       Positional("PATH", "cache root", AOptions.CacheRoot, true)});
}
