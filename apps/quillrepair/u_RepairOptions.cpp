/*
 * Ties the command line to the fields of one TRepairOptions: the table pairs each option with the
 * field it sets, and the reader adds the program's name and description to that table. The
 * caller's struct is the only place the values go.
 */
#include "u_RepairOptions.h"

#include "u_ProgramOptions.h"

std::vector<TOptionSpec> RepairOptionTable(TRepairOptions& AOptions) {
  // The first three entries pass no option name, since their helpers supply it; the others are
  // named here.
  return {
      DbFileOption(AOptions.DbFileName),
      JobsOption("repair N files at once (default: the number of cores)", AOptions.Jobs),
      QuietOption("print only the problems and the summary: no line for a repaired file,\n"
                  "no progress bar",
                  AOptions.Quiet),
      WithShort("-n",
                FlagOption("--dry-run", "salvage and check only: change no file and no record",
                           AOptions.DryRun)),
      FlagOption("--aggressive", "salvage aggressively, as db5.3_dump -R", AOptions.Aggressive),
      FlagOption("--content",
                 "also drop the records whose tile's image fails the content checks, in\n"
                 "every tile file",
                 AOptions.Content),
      TextOption("--report", "FILE", "write the dropped records' keys to FILE (CSV)",
                 AOptions.ReportFile),
      Positional("PATH", "cache root", AOptions.CacheRoot, true),
  };
}

// The reader is built on a table that refers to AOptions, so AOptions has to outlive the reader
// too.
TOptionReader RepairOptionReader(TRepairOptions& AOptions) {
  return TOptionReader(
      "quillrepair",
      "Repairs the tile files of a cache that the verification database records as Error:\n"
      "salvages their records, keeps those that pass the record checks, puts the repaired\n"
      "file in place and keeps the original as .bad. PATH is the cache root, a folder inside\n"
      "the cache or one tile file; the cache root is found from the cache's layout.",
      RepairOptionTable(AOptions));
}
