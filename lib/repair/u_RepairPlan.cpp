/*
 * Builds the list of repair jobs from one walk of the cache. The walk calls the rules object,
 * which fills the plan by reference: a tile file becomes a job or adds to one skip count, and a
 * left-over temporary file may be removed. The comparisons of a file's state with its record serve
 * the picking of jobs here, and MatchesRecord serves the repair again once the file is locked.
 */
#include "u_RepairPlan.h"

#include "u_CacheFileWalk.h"
#include "u_DateTime.h"
#include "u_Exceptions.h"
#include "u_FileNameIteratorHelper.h"
#include "u_FilePlacement.h"

namespace {

// The part of the record that a copy of the file keeps: the size and last-write time.
bool MatchesRecordedCopy(const TFileStatus& AStatus, const TBerkeleyDBFileInfoRec& ARecord) {
  // The creation time is left out because a copied file gets its own; MatchesRecord adds it for
  // the file itself.
  return !AStatus.IsFolder && AStatus.Size == ARecord.Size &&
         FileTimeToLocalDateTime(AStatus.LastWriteTime) == ARecord.LastWriteTime;
}

// Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole name is returned.
std::string_view BareName(std::string_view APath) { return APath.substr(APath.rfind('/') + 1); }

void Count(TRepairPlan& APlan, TSkipReason AReason) {
  ++APlan.Skipped[static_cast<size_t>(AReason)];
}

// The repair plan's rules for the walk: temporary files of killed runs are removed on the
// way, and the files recorded Error are picked, with those repaired but not recorded.
class TRepairPlanRules : public ICacheWalkRules {
 public:
  TRepairPlanRules(bool ARemoveLeftOvers, std::ostream& AErr, TRepairPlan& APlan)
      : FRemoveLeftOvers(ARemoveLeftOvers), FErr(AErr), FPlan(APlan) {}

  void FolderError(const std::string& AFolder, int AErrno) override {
    FErr << "quillrepair: " << FolderErrorText(AFolder, AErrno) << "\n";
    ++FPlan.Unreadable;
  }
  // A temporary name ends in no tile extension, so the walk hands it over here.
  void OtherFile(const std::string& AFileName) override {
    if (!FRemoveLeftOvers || !IsTemporaryName(BareName(AFileName))) return;
    // Caught here so that one file that cannot be removed does not end the walk. A false return,
    // for a file that a run still holds, prints nothing.
    try {
      if (RemoveLeftOver(AFileName))
        FErr << "quillrepair: removed a temporary file left by an earlier run: " << AFileName
             << "\n";
    } catch (const EInOutError& AError) {
      FErr << "quillrepair: " << AError.Message() << "\n";
      ++FPlan.TemporariesLeft;
    }
  }
  void TileFile(const TWalkedTileFile& AFile) override {
    if (AFile.HasRecord) ++FPlan.Recorded;
    const auto reason = SkipReasonOf(AFile.HasRecord, AFile.IsChanged, AFile.Info.VerifyStatus);
    if (!reason) {
      FPlan.Jobs.push_back({AFile.FileName, AFile.Info.ID, false, AFile.Info});
    } else if (*reason == TSkipReason::Changed && AFile.Info.VerifyStatus == vsError &&
               HasBadCopyOfRecordedState(AFile.FileName, AFile.Info)) {
      FPlan.Jobs.push_back({AFile.FileName, AFile.Info.ID, true, AFile.Info});
    } else {
      Count(FPlan, *reason);
    }
  }

 private:
  const bool FRemoveLeftOvers;
  std::ostream& FErr;
  TRepairPlan& FPlan;
};

}  // namespace

std::optional<TSkipReason> SkipReasonOf(bool AHasRecord, bool AIsChanged,
                                        TBerkeleyDBVerifyStatus AStatus) {
  // The order decides the reason: a status means nothing without a record, and a changed file is
  // Changed whatever its status, which is why TileFile tests for vsError itself.
  if (!AHasRecord) return TSkipReason::NotVerified;
  if (AIsChanged) return TSkipReason::Changed;
  if (AStatus != vsError) return TSkipReason::NotError;
  return std::nullopt;
}

bool MatchesRecord(const TFileStatus& AStatus, const TBerkeleyDBFileInfoRec& ARecord) {
  return MatchesRecordedCopy(AStatus, ARecord) &&
         FileTimeToLocalDateTime(AStatus.CreationTime) == ARecord.CreationTime;
}

bool HasBadCopyOfRecordedState(const std::string& AFileName, const TBerkeleyDBFileInfoRec& AInfo) {
  TFileStatus bad;
  // Tries NAME.bad, NAME.1.bad and so on, and ends at the first name that cannot be queried, as
  // KeepAsBad takes the names in that order.
  for (int i = 0; QueryFile(BadName(AFileName, i), bad); ++i) {
    if (MatchesRecordedCopy(bad, AInfo)) return true;
  }
  return false;
}

TRepairPlan MakeRepairPlan(const std::string& AStart, IBerkeleyDBVerifyCache& ACache,
                           bool ARemoveLeftOvers, const std::atomic<bool>& AStop,
                           std::ostream& AErr) {
  TRepairPlan plan;
  // Holds a reference to plan, so plan must be declared first. After a stop the plan holds what
  // was found up to then.
  TRepairPlanRules rules(ARemoveLeftOvers, AErr, plan);
  WalkCacheFiles(AStart, ACache, rules, AStop);
  return plan;
}
