// The counts of a run and the lines it prints: one per file that was salvaged, the
// summary, the files an interrupted run did not reach, and the reasons for the files left
// alone.
#pragma once

#include <cstdint>
#include <string>

#include "u_RepairOutcome.h"
#include "u_RepairPlan.h"

struct TRepairCounts {
  int64_t Repaired = 0;  // in a dry run: the files that would be repaired
  int64_t Unrecoverable = 0;
  int64_t Failed = 0;
  int64_t RecordsKept = 0;
  int64_t Dropped = 0;
  TSkipCounts Skipped{};
  int64_t Planned = 0;  // the files the plan handed to the repair
  int64_t Reached = 0;  // of those, the files done: with an outcome other than Interrupted

  // Counts the outcome of one file (Interrupted counts nowhere).
  void Add(const TRepairOutcome& AOutcome);
  int64_t SkippedTotal() const;
  // Returns the planned files that were not done: never taken, or left as they were.
  int64_t NotReached() const { return Planned - Reached; }
};

// Returns "PATH: kept K of N records (dropped D)".
std::string FormatFileLine(const std::string& AFileName, const TRepairOutcome& AOutcome);
// Returns "Repaired: R Unrecoverable: U Skipped: S Failed: F Records kept: K Dropped: D";
// in a dry run, which repairs nothing, "Would repair: R ..." and the rest alike.
std::string FormatSummary(const TRepairCounts& ACounts, bool ADryRun);
// Returns the line of an interrupted run, e.g. "Interrupted: 3 files not reached".
std::string FormatInterruption(const TRepairCounts& ACounts);
// Returns the reasons of the skipped files, e.g. "Skipped: 3 recorded as not Error, 1 busy";
// "" when none was skipped.
std::string FormatSkipReasons(const TSkipCounts& ASkipped);
