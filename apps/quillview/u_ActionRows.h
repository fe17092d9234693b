// Bringing an action's outcomes into the list: each updated file's row takes its new
// record's state, and the totals move from the file's old counter to its new one. A file
// without a row (one the show options kept out) counted as unknown; it gets a row when
// its new state is listed under the show options. A new ".bad" file counts as bad and
// unknown, as a scan counts it.
#pragma once

#include <string>
#include <vector>

#include "t_CacheScan.h"
#include "u_CacheAction.h"
#include "u_CacheScan.h"
#include "u_FileListModel.h"

struct TListShowOptions {
  bool ShowOk = true;
  bool ShowUnk = true;
};

// Returns the counter of the totals that a listed row's state goes into. A listed row
// without a record shows vsNone; no program records vsNone, so such a row is taken as a
// file without a record.
TStatBucket StatBucketOfRow(const TTreeNodeRec& ARow);

// Applies AUpdates of files under ARoot (with its trailing "/") to AModel and AStat.
void ApplyActionUpdates(const std::vector<TActionUpdate>& AUpdates, const std::string& ARoot,
                        TListShowOptions AShow, TFileListModel& AModel, TStatRec& AStat);
