/*
 * Describes the command line of quillrepair as a table of options, each tied to a field of
 * TRepairOptions, and wraps the table in a reader together with the program's name and help text.
 * Only the job count has a parser of its own here.
 */
#include "u_RepairOptions.h"

#include <charconv>

namespace {

constexpr unsigned kMaxJobs = 1024;

// Returns an empty text on success, else the error. The whole text must be a number: "8x" stops
// before its end, "-1" and "" do not parse, "0" and "1025" are out of range. AJobs changes only on
// success.
std::string TakeJobs(const std::string& AText, unsigned& AJobs) {
  unsigned jobs = 0;
  const auto [end, ec] = std::from_chars(AText.data(), AText.data() + AText.size(), jobs);
  if (ec != std::errc() || end != AText.data() + AText.size() || jobs == 0 || jobs > kMaxJobs) {
    return "--jobs needs a number from 1 to " + std::to_string(kMaxJobs);
  }
  AJobs = jobs;
  return {};
}

}  // namespace

// The --jobs callback keeps a reference to AOptions, so AOptions must outlive the returned table.
std::vector<TOptionSpec> RepairOptionTable(TRepairOptions& AOptions) {
  return {
      TextOption("--db", "FILE",
                 std::string("the verification database (default: ") + kVerifyCacheFileName + ")",
                 AOptions.DbFileName),
      ValueOption(
          "--jobs", "N", "repair N files at once (default: the number of cores)",
          [&AOptions](const std::string& AValue) { return TakeJobs(AValue, AOptions.Jobs); }),
      FlagOption("--dry-run", "salvage and check only: change no file and no record",
                 AOptions.DryRun),
      FlagOption("--aggressive", "salvage aggressively, as db5.3_dump -R", AOptions.Aggressive),
      TextOption("--report", "FILE", "write the dropped records' keys to FILE (CSV)",
                 AOptions.ReportFile),
      Positional("CACHE_ROOT", "cache root", AOptions.CacheRoot, true),
  };
}

TOptionReader RepairOptionReader(TRepairOptions& AOptions) {
  return TOptionReader(
      "quillrepair",
      "Repairs the tile files of a cache that the verification database records as Error:\n"
      "salvages their records, keeps those that pass the record checks, puts the repaired\n"
      "file in place and keeps the original as .bad.",
      RepairOptionTable(AOptions));
}
