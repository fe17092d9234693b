// What a run verifies: the walk of the cache that the plans share, with this plan's rules
// (the files the store can record, the roots that share records) and the skip rule that
// passes over files whose recorded state is settled.
// Thread rule: runs on the thread that owns the verify cache.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "u_BerkeleyDBVerifyCache.h"

// One file to verify; ID is its record's id, 0 when it has no record yet.
struct TVerifyJob {
  std::string FileName;
  int64_t ID = 0;
};

// What the walk could not take as asked; the walk goes on past each.
enum class TVerifyPlanProblemKind {
  UnreadableFolder,  // a folder that could not be listed
  UnreadableFile,    // a tile name that could not be looked up (e.g. past the path limit)
  NotInLayout,       // a tile file whose path does not have the cache layout
  SharedRoot,        // a cache root that shares its records with another root
};

struct TVerifyPlanProblem {
  TVerifyPlanProblemKind Kind = TVerifyPlanProblemKind::UnreadableFolder;
  std::string Path;    // the folder, the file, or for SharedRoot the cache root
  std::string Reason;  // the system's message; for SharedRoot the other root; "" else
};

struct TVerifyPlan {
  std::vector<TVerifyJob> Jobs;
  std::vector<TVerifyPlanProblem> Problems;  // in the order met
  int64_t Skipped = 0;  // settled files passed over, and files that cannot be recorded
  int64_t Unreadable =
      0;  // folders that could not be listed, tile names that could not be looked up
};

// Returns whether a file needs verifying without --all: it has no record, changed since
// its record, or is recorded with a state other than vsOK or vsError.
bool NeedsVerification(bool AHasRecord, bool AIsChanged, TBerkeleyDBVerifyStatus AStatus);

// Returns the problem of a tile file's cache root that shares its records with another
// root, none for none. The database lower-cases roots and its collation takes numbers whole,
// so Maps/ and maps/, cache1/ and cache01/ share one row: AStored is the row's text that
// the database found for AFileName's root ("" for none), and a folder on the way to the
// root that differs from another one beside it only in letter case counts too.
std::optional<TVerifyPlanProblem> SharedRootProblem(const std::string& AFileName,
                                                    const std::string& AStored);

// Returns the line that tells AProblem, without the program's name, e.g.
// "not in the cache layout, not recorded: /srv/cache/loose.sdb".
std::string VerifyPlanProblemText(const TVerifyPlanProblem& AProblem);

// Walks the cache from AStart (a folder with its trailing "/", or one file: WalkCacheFiles)
// and returns the files to verify in walk order, every tile file when AAll is set. Files
// whose path does not have the cache layout cannot be recorded: each is a problem and
// counted as skipped. A folder that
// cannot be listed, or a tile name that cannot be looked up, is a problem and counted as
// unreadable. A cache root that shares its records with another root is a problem once.
// The walk ends early when AStop is set.
TVerifyPlan MakeVerifyPlan(const std::string& AStart, TBerkeleyDBVerifyCache& ACache, bool AAll,
                           const std::atomic<bool>& AStop);
