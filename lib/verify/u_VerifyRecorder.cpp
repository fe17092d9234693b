/*
 * Writes a verified file's outcome to the cache, adding a row or, when one exists, updating it by
 * its id.
 */
#include "u_VerifyRecorder.h"

bool TVerifyRecorder::Store(const TVerifyRecord& ARecord, std::string& AWhy) {
  const TVerifyOutcome& outcome = ARecord.File.Outcome;
  int64_t id = ARecord.Job.ID;
  if (id == 0) {
    if (FCache.Add(ARecord.Job.FileName, ARecord.File.State, outcome.Status, outcome.Result) > 0)
      return true;
    // Taken before Read, so that a failed lookup still reports why Add failed.
    AWhy = FCache.LastError();
    bool isChanged = false;
    TBerkeleyDBFileInfoRec info;
    if (!FCache.Read(ARecord.Job.FileName, isChanged, info)) return false;
    id = info.ID;
  }
  if (FCache.UpdateFull(id, ARecord.File.State, outcome.Status, outcome.Result)) return true;
  AWhy = FCache.LastError();
  return false;
}
