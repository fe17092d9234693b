#include "u_CacheScan.h"

#include "u_BerkeleyDBTools.h"
#include "u_FileNameIteratorHelper.h"
#include "u_FileSystem.h"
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
  TBerkeleyDBFileInfoRec Info;
};

bool IsBadFile(const std::string& AFullName) {
  return LowerCaseAscii(ExtractFileExt(AFullName)) == ".bad" && FileExists(AFullName);
}

// Counts the file into its bucket and returns whether its row is shown.
bool CountFile(ICacheScanHost& AHost, const TFileVerdict& AVerdict, TStatRec& AStat) {
  if (!AVerdict.Found) {
    ++AStat.FCountUnk;
    return AHost.GetShowUnk();
  }
  switch (AVerdict.Info.VerifyStatus) {
    case vsOK:
      if (AVerdict.IsChanged) {
        ++AStat.FCountUnk;
        return AHost.GetShowUnk();
      }
      ++AStat.FCountOk;
      return AHost.GetShowOk();
    case vsAborted:
      ++AStat.FCountUnk;
      return AHost.GetShowUnk();
    case vsNone:
    case vsError:
    case vsBusy:
      ++AStat.FCountErr;
      return true;
  }
  return true;  // a status value the enumeration does not know
}

TTreeNodeRec MakeRow(std::string&& AName, const std::string& AFullName,
                     const TFileVerdict& AVerdict) {
  TTreeNodeRec row;
  row.FileName = std::move(AName);
  row.FileSize = GetFileSizeByName(AFullName);
  if (AVerdict.Found) {
    row.IsChanged = AVerdict.IsChanged;
    row.VerifyStatus = AVerdict.Info.VerifyStatus;
    row.VerifyTime = AVerdict.Info.VerifyTime;
  }
  return row;
}

// Classifies one name from the iterator; a name that is neither a tile file nor a ".bad"
// file is skipped.
void ScanFile(ICacheScanHost& AHost, IBerkeleyDBVerifyCache* ACache, const std::string& ARoot,
              std::string&& AName, TStatRec& AStat) {
  const std::string fullName = ARoot + AName;
  const bool isBad = IsBadFile(fullName);
  if (!isBad && !IsBerkeleyDBFile(fullName)) return;
  ++AStat.FCountTotal;
  TFileVerdict verdict;
  if (isBad) {
    ++AStat.FCountBad;
  } else if (ACache) {
    verdict.Found = ACache->Read(fullName, verdict.IsChanged, verdict.Info);
  }
  if (!CountFile(AHost, verdict, AStat)) return;
  TTreeNodeRec row = MakeRow(std::move(AName), fullName, verdict);
  AStat.FSize += row.FileSize;
  AHost.ListAddRow(std::move(row));
}

// Runs the scan from the root check on; returns whether it went through to the end.
bool ScanRoot(ICacheScanHost& AHost, TStatRec& AStat) {
  const std::string root = CacheRootFromText(AHost.GetRootText());
  if (root.empty()) {
    AHost.ShowError(kNoRootMessage);
    return false;
  }
  const IBerkeleyDBVerifyCachePtr cache = AHost.CreateVerifyCache(kVerifyCacheFileName);
  if ((!cache || !cache->IsAvailable()) && !AHost.AskAbortIgnore(kUnavailableMessage)) {
    return false;
  }
  const IFileNameIteratorPtr iterator = CreateFileNameIterator(root, {"*.*"}, true, true);
  std::string name;
  while (iterator->Next(name)) {
    if (!AHost.ProcessMessages()) return false;
    ScanFile(AHost, cache.get(), root, std::move(name), AStat);
  }
  return true;
}

// Puts the list and the progress display back, however the scan ended.
void EndScan(ICacheScanHost& AHost) {
  AHost.ListEndUpdate();
  AHost.ListSetEnabled(true);
  AHost.ProgressStop();
}

}  // namespace

void RunCacheScan(ICacheScanHost& AHost, TStatRec& AStat) {
  AStat = TStatRec();
  AHost.ProgressStart();
  AHost.ListClear();
  AHost.ListSetEnabled(false);
  AHost.ListBeginUpdate();
  bool completed = false;
  try {
    completed = ScanRoot(AHost, AStat);
  } catch (...) {
    EndScan(AHost);
    throw;
  }
  EndScan(AHost);
  if (completed) AHost.ProgressRefresh();
}
