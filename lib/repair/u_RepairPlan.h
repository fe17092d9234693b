// What a run repairs: the walk of the cache that the plans share, with this plan's rules:
// the rule that picks the files recorded Error and unchanged since, and the removal of the
// temporary files that a killed run left on the way.
// Thread rule: runs on the thread that owns the verify cache.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "i_BerkeleyDBVerifyCache.h"
#include "u_RepairOutcome.h"

// One file to repair, the id of its record and what the record holds. RecordOnly: a run
// that was killed between putting the repaired file in place and recording it did the
// repair; only the record is left to do, once the file passes its checks.
struct TRepairJob {
  std::string FileName;
  int64_t ID = 0;
  bool RecordOnly = false;
  TBerkeleyDBFileInfoRec Recorded;
};

// Returns whether a file in AStatus has the size and times that ARecord holds. The record
// keeps the times as local date-times, so they are compared in that form.
bool MatchesRecord(const TFileStatus& AStatus, const TBerkeleyDBFileInfoRec& ARecord);

using TSkipCounts = std::array<int64_t, static_cast<size_t>(TSkipReason::Count)>;

struct TRepairPlan {
  std::vector<TRepairJob> Jobs;
  TSkipCounts Skipped{};
  int64_t Recorded = 0;         // tile files that have a record
  int64_t Unreadable = 0;       // folders that could not be listed
  int64_t TemporariesLeft = 0;  // temporary files of killed runs that could not be removed
};

// Returns why a tile file with this lookup is left alone, none when it is to be repaired:
// recorded Error and unchanged since.
std::optional<TSkipReason> SkipReasonOf(bool AHasRecord, bool AIsChanged,
                                        TBerkeleyDBVerifyStatus AStatus);

// Returns whether a ".bad" name of AFileName holds a file in the state that AInfo
// records, as far as a copy keeps it (its size and last-write time): the original that
// an earlier repair set aside.
bool HasBadCopyOfRecordedState(const std::string& AFileName, const TBerkeleyDBFileInfoRec& AInfo);

// Walks the cache from AStart (a folder with its trailing "/", or one file: WalkCacheFiles)
// and returns the files to repair in walk order, with the files an earlier, killed run
// repaired but did not record (changed since their Error record, the recorded state under
// a ".bad" name). A folder that cannot
// be listed is named on AErr and counted as unreadable; the walk goes on. With ARemoveLeftOvers, a
// temporary file of a repair that no run holds is removed and named on AErr (one that cannot
// be removed is named and counted). The walk ends early when AStop is set.
TRepairPlan MakeRepairPlan(const std::string& AStart, IBerkeleyDBVerifyCache& ACache,
                           bool ARemoveLeftOvers, const std::atomic<bool>& AStop,
                           std::ostream& AErr);
