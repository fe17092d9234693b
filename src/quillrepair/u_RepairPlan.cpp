/*
 * Walks the files below a cache root and sorts the Berkeley DB files among them into repair jobs
 * and counted skips, by what the verification cache records of each. The walk can also clear
 * temporary files left behind, and a stop ends it with the plan made so far.
 */
#include "u_RepairPlan.h"

#include "u_BerkeleyDBTools.h"
#include "u_FileNameIteratorHelper.h"
#include "u_FilePlacement.h"

namespace {

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string_view BareName(std::string_view APath) { return APath.substr(APath.rfind('/') + 1); }

void Count(TRepairPlan& APlan, TSkipReason AReason) { ++APlan.Skipped[static_cast<size_t>(AReason)]; }

}  // namespace

// The order matters: the status means something only when a record exists and the file has not
// changed since.
std::optional<TSkipReason> SkipReasonOf(bool AHasRecord, bool AIsChanged, TBerkeleyDBVerifyStatus AStatus) {
  if (!AHasRecord) return TSkipReason::NotVerified;
  if (AIsChanged) return TSkipReason::Changed;
  if (AStatus != vsError) return TSkipReason::NotError;
  return std::nullopt;
}

TRepairPlan MakeRepairPlan(const std::string& ARoot, IBerkeleyDBVerifyCache& ACache, bool ARemoveLeftOvers,
                           const std::atomic<bool>& AStop, std::ostream& AErr) {
  TRepairPlan plan;
  const IFileNameIteratorPtr files = CreateFileNameIterator(ARoot, {"*.*"}, true, true);
  std::string name;
  while (!AStop.load() && files->Next(name)) {
    const std::string fileName = ARoot + name;
    // RemoveLeftOver is tried only on temporary names; if it returns false, the file goes on
    // through the tests below.
    if (ARemoveLeftOvers && IsTemporaryName(BareName(fileName)) && RemoveLeftOver(fileName)) {
      AErr << "quillrepair: removed a temporary file left by an earlier run: " << fileName << "\n";
      continue;
    }
    if (!IsBerkeleyDBFile(fileName)) continue;
    bool isChanged = false;
    TBerkeleyDBFileInfoRec info;
    const bool hasRecord = ACache.Read(fileName, isChanged, info);
    if (hasRecord) ++plan.Recorded;
    if (const auto reason = SkipReasonOf(hasRecord, isChanged, info.VerifyStatus)) {
      Count(plan, *reason);
    } else {
      plan.Jobs.push_back({fileName, info.ID});
    }
  }
  return plan;
}
