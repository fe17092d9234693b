#include "u_RepairPlan.h"

#include "u_BerkeleyDBTools.h"
#include "u_DateTime.h"
#include "u_FileNameIteratorHelper.h"
#include "u_FilePlacement.h"

namespace {

std::string_view BareName(std::string_view APath) { return APath.substr(APath.rfind('/') + 1); }

void Count(TRepairPlan& APlan, TSkipReason AReason) {
  ++APlan.Skipped[static_cast<size_t>(AReason)];
}

}  // namespace

std::optional<TSkipReason> SkipReasonOf(bool AHasRecord, bool AIsChanged,
                                        TBerkeleyDBVerifyStatus AStatus) {
  if (!AHasRecord) return TSkipReason::NotVerified;
  if (AIsChanged) return TSkipReason::Changed;
  if (AStatus != vsError) return TSkipReason::NotError;
  return std::nullopt;
}

bool MatchesRecord(const TFileStatus& AStatus, const TBerkeleyDBFileInfoRec& ARecord) {
  return !AStatus.IsFolder && AStatus.Size == ARecord.Size &&
         FileTimeToLocalDateTime(AStatus.CreationTime) == ARecord.CreationTime &&
         FileTimeToLocalDateTime(AStatus.LastWriteTime) == ARecord.LastWriteTime;
}

bool HasBadCopyOfRecordedState(const std::string& AFileName, const TBerkeleyDBFileInfoRec& AInfo) {
  TFileStatus bad;
  for (int i = 0; QueryFile(BadName(AFileName, i), bad); ++i) {
    if (MatchesRecord(bad, AInfo)) return true;
  }
  return false;
}

TRepairPlan MakeRepairPlan(const std::string& ARoot, IBerkeleyDBVerifyCache& ACache,
                           bool ARemoveLeftOvers, const std::atomic<bool>& AStop,
                           std::ostream& AErr) {
  TRepairPlan plan;
  const IFileNameIteratorPtr files = CreateFileNameIterator(
      ARoot, {"*.*"}, true, true, [&](const std::string& AFolder, int AErrno) {
        AErr << "quillrepair: " << FolderErrorText(AFolder, AErrno) << "\n";
        ++plan.Unreadable;
      });
  std::string name;
  while (!AStop.load() && files->Next(name)) {
    const std::string fileName = ARoot + name;
    if (ARemoveLeftOvers && IsTemporaryName(BareName(fileName)) && RemoveLeftOver(fileName)) {
      AErr << "quillrepair: removed a temporary file left by an earlier run: " << fileName << "\n";
      continue;
    }
    if (!IsBerkeleyDBFile(fileName)) continue;
    bool isChanged = false;
    TBerkeleyDBFileInfoRec info;
    const bool hasRecord = ACache.Read(fileName, isChanged, info);
    if (hasRecord) ++plan.Recorded;
    const auto reason = SkipReasonOf(hasRecord, isChanged, info.VerifyStatus);
    if (!reason) {
      plan.Jobs.push_back({fileName, info.ID, false, info});
    } else if (*reason == TSkipReason::Changed && info.VerifyStatus == vsError &&
               HasBadCopyOfRecordedState(fileName, info)) {
      plan.Jobs.push_back({fileName, info.ID, true, info});
    } else {
      Count(plan, *reason);
    }
  }
  return plan;
}
