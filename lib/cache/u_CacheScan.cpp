#include "u_CacheScan.h"

#include "u_BerkeleyDBTools.h"
#include "u_ScanWalk.h"
#include "u_StrUtils.h"
#include "u_Tools.h"

namespace {

constexpr const char* kNoRootMessage = "Set cache path first!";
constexpr const char* kUnavailableMessage =
    "Verify cache is unavailable!\nPress <Ignore>, to continue in any case.";

// What the verify cache says about one classified file.
struct TFileVerdict {
  bool Found = false;
  bool IsChanged = false;
  TBerkeleyDBFileOutcomeRec Info;
};

// Counts the file into its bucket and returns whether its row is shown.
bool CountFile(ICacheScanWalkHost& AHost, const TFileVerdict& AVerdict, TStatRec& AStat) {
  const TStatBucket bucket =
      StatBucketOf(AVerdict.Found, AVerdict.IsChanged, AVerdict.Info.VerifyStatus);
  CountInto(AStat, bucket, 1);
  return IsListed(bucket, AHost.GetShowOk(), AHost.GetShowUnk());
}

TTreeNodeRec MakeRow(std::string&& AName, const TFileStatus& AStatus,
                     const TFileVerdict& AVerdict) {
  TTreeNodeRec row;
  row.FileName = std::move(AName);
  row.FileSize = AStatus.Size;
  if (AVerdict.Found) {
    row.IsChanged = AVerdict.IsChanged;
    row.VerifyStatus = AVerdict.Info.VerifyStatus;
    row.VerifyResult = AVerdict.Info.VerifyResult;
    row.VerifyTime = FileTimeToLocalDateTime(AVerdict.Info.VerifyTime);  // shown rows only
  }
  return row;
}

// Asks the verify cache about a tile file; a failed lookup counts into AProblems and
// leaves the file without a record. A file outside the cache layout has no record.
void LookUp(IBerkeleyDBVerifyCache& ACache, const std::string& AFullName,
            const TFileStatus& AStatus, TFileVerdict& AVerdict, TScanProblems& AProblems) {
  AVerdict.Found = ACache.ReadWithStatus(AFullName, &AStatus, AVerdict.IsChanged, AVerdict.Info);
  if (AVerdict.Found) return;
  std::string error = ACache.LastError();
  if (error.empty()) return;
  if (AProblems.FailedLookups++ == 0) AProblems.FirstLookupError = std::move(error);
}

// Classifies one name of the walk; a name that is neither a tile file nor a ".bad" file,
// or that was gone when the walk queried it, is skipped. The walk's one query of the file
// serves the existence test, the changed check and the size.
void ScanFile(ICacheScanWalkHost& AHost, IBerkeleyDBVerifyCache* ACache, const std::string& ARoot,
              TWalkStep&& AStep, TStatRec& AStat, TScanProblems& AProblems) {
  if (!AStep.Queried) return;
  ++AStat.FCountTotal;
  TFileVerdict verdict;
  if (AStep.Kind == TFileKind::Bad) {
    ++AStat.FCountBad;
  } else if (ACache) {
    LookUp(*ACache, ARoot + AStep.Name, AStep.Status, verdict, AProblems);
  }
  if (!CountFile(AHost, verdict, AStat)) return;
  TTreeNodeRec row = MakeRow(std::move(AStep.Name), AStep.Status, verdict);
  AStat.FSize += row.FileSize;
  AHost.ListAddRow(std::move(row));
}

// Puts the list and the progress display back, however the scan ended.
void EndScan(ICacheScanHost& AHost) {
  AHost.ListEndUpdate();
  AHost.ListSetEnabled(true);
  AHost.ProgressStop();
}

}  // namespace

TStatBucket StatBucketOf(bool AFound, bool AIsChanged, TBerkeleyDBVerifyStatus AStatus) {
  if (!AFound) return TStatBucket::Unk;
  switch (AStatus) {
    case vsOK:
      return AIsChanged ? TStatBucket::Unk : TStatBucket::Ok;
    case vsAborted:
      return TStatBucket::Unk;
    case vsNone:
    case vsError:
    case vsBusy:
      return TStatBucket::Err;
  }
  return TStatBucket::None;
}

void CountInto(TStatRec& AStat, TStatBucket ABucket, int64_t ADelta) {
  switch (ABucket) {
    case TStatBucket::Ok:
      AStat.FCountOk += ADelta;
      break;
    case TStatBucket::Err:
      AStat.FCountErr += ADelta;
      break;
    case TStatBucket::Unk:
      AStat.FCountUnk += ADelta;
      break;
    case TStatBucket::None:
      break;
  }
}

bool IsListed(TStatBucket ABucket, bool AShowOk, bool AShowUnk) {
  if (ABucket == TStatBucket::Ok) return AShowOk;
  if (ABucket == TStatBucket::Unk) return AShowUnk;
  return true;
}

bool OpenCacheScan(ICacheScanStartHost& AHost, TCacheScanSource& ASource) {
  ASource.Root = CacheRootFromText(AHost.GetRootText());
  if (ASource.Root.empty()) {
    AHost.ShowError(kNoRootMessage);
    return false;
  }
  ASource.Cache = AHost.CreateVerifyCache(kVerifyCacheFileName);
  if (ASource.Cache && ASource.Cache->IsAvailable()) return true;
  ASource.Cache = nullptr;
  return AHost.AskAbortIgnore(kUnavailableMessage);
}

bool WalkCacheScan(ICacheScanWalkHost& AHost, const TCacheScanSource& ASource, TStatRec& AStat,
                   TScanProblems& AProblems) {
  TScanWalk walk(ASource.Root);
  TWalkStep step;
  while (walk.Next(step)) {
    if (step.FolderErrno != 0) {
      AProblems.UnreadableFolders.push_back({std::move(step.Name), step.FolderErrno});
      continue;
    }
    if (!AHost.BeforeFile()) return false;
    ScanFile(AHost, ASource.Cache.get(), ASource.Root, std::move(step), AStat, AProblems);
  }
  return true;
}

void RunCacheScan(ICacheScanHost& AHost, TStatRec& AStat) {
  TScanProblems problems;
  RunCacheScan(AHost, AStat, problems);
}

void RunCacheScan(ICacheScanHost& AHost, TStatRec& AStat, TScanProblems& AProblems) {
  AStat = TStatRec();
  AProblems = TScanProblems();
  AHost.ProgressStart();
  AHost.ListClear();
  AHost.ListSetEnabled(false);
  AHost.ListBeginUpdate();
  bool completed = false;
  try {
    TCacheScanSource source;
    completed = OpenCacheScan(AHost, source) && WalkCacheScan(AHost, source, AStat, AProblems);
  } catch (...) {
    EndScan(AHost);
    throw;
  }
  EndScan(AHost);
  if (completed) AHost.ProgressRefresh();
}
