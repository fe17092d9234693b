// What the repair of one file came to, as the run counts, prints and records it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "u_BadRecords.h"
#include "u_FileSystem.h"

enum class TRepairResult {
  Repaired,       // the repaired file is in place, the original kept as ".bad"
  Checked,        // a dry run salvaged and checked the records and changed nothing
  Unrecoverable,  // no record could be kept: the file stays as it is
  Skipped,        // left alone, for TSkipReason
  Failed,         // an error stopped the repair; the file stays as it is
  Interrupted,    // Ctrl-C came before the file was put in place; it stays as it is
};

// Why a file is left alone; the order is the order of the summary.
enum class TSkipReason { NotVerified, NotError, Changed, Busy, ChangedDuringRepair, Count };

// A dropped record that a user can fetch again: its key and the check's message.
using TDroppedRecord = TBadRecord;

struct TRepairOutcome {
  TRepairResult Result = TRepairResult::Failed;
  TSkipReason SkipReason = TSkipReason::NotVerified;
  std::string Message;   // Failed: what went wrong
  int64_t Salvaged = 0;  // records salvage yielded, unreadable ones and copies included
  int64_t Kept = 0;      // records kept: the repaired file's records
  std::vector<TDroppedRecord> Dropped;  // tile keys dropped and not kept under another copy
  int64_t DroppedNotListed = 0;         // such records left out of Dropped (a huge file)
  TFileStatus NewState;                 // Repaired: the state of the file now in place
  std::string BadName;                  // Repaired by this run: where the original is kept
  bool ByEarlierRun = false;            // Repaired by a run that was killed before it recorded it
  bool RenamedWithoutExchange = false;  // Repaired: put in place by a rename after a last check
  std::string TemporaryLeft;  // a temporary file that could not be removed: what went wrong
};
