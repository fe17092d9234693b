/*
 * Walks the cache root and lists the files to verify, leaving out those that the verify cache
 * shows as settled and unchanged.
 */
#include "u_VerifyPlan.h"

#include "u_BerkeleyDBTools.h"
#include "u_FileNameIteratorHelper.h"

namespace {

// Returns whether the store can take the file's path apart into root, zoom and block.
bool HasCacheLayout(const std::string& AFileName) { return TBerkeleyDBFileNameParser().DoParse(AFileName); }

}  // namespace

// OK and Error are final until the file changes. An unchanged file recorded as vsBusy or vsAborted
// is verified again.
bool NeedsVerification(bool AHasRecord, bool AIsChanged, TBerkeleyDBVerifyStatus AStatus) {
  if (!AHasRecord || AIsChanged) return true;
  return AStatus != vsOK && AStatus != vsError;
}

TVerifyPlan MakeVerifyPlan(const std::string& ARoot, IBerkeleyDBVerifyCache& ACache, bool AAll,
                           const std::atomic<bool>& AStop, std::ostream& AErr) {
  TVerifyPlan plan;
  const IFileNameIteratorPtr files = CreateFileNameIterator(ARoot, {"*.*"}, true, true);
  std::string name;
  // A stop ends the walk early and the plan holds what was found so far.
  while (!AStop.load() && files->Next(name)) {
    const std::string fileName = ARoot + name;
    if (!IsBerkeleyDBFile(fileName)) continue;
    if (!HasCacheLayout(fileName)) {
      AErr << "quillverify: not in the cache layout, not recorded: " << fileName << "\n";
      ++plan.Skipped;
      continue;
    }
    bool isChanged = false;
    TBerkeleyDBFileInfoRec info;
    const bool hasRecord = ACache.Read(fileName, isChanged, info);
    if (AAll || NeedsVerification(hasRecord, isChanged, info.VerifyStatus)) {
      // The ID 0 marks a file without a record, which TVerifyRecorder then adds instead of
      // updating.
      plan.Jobs.push_back({fileName, hasRecord ? info.ID : 0});
    } else {
      ++plan.Skipped;
    }
  }
  return plan;
}
