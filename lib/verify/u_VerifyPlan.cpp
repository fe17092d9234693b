#include "u_VerifyPlan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <set>

#include "u_BerkeleyDBTools.h"
#include "u_CacheFileWalk.h"
#include "u_FileSystem.h"
#include "u_StrUtils.h"
#include "u_Tools.h"

namespace {

// Returns whether the store can take the file's path apart into root, zoom and block,
// with the parts in AParser.
bool HasCacheLayout(const std::string& AFileName, TBerkeleyDBFileNameParser& AParser) {
  return AParser.DoParse(AFileName);
}

// Returns the first folder that differs from a folder on the way to ARoot only in letter
// case, e.g. /srv/maps/ for /srv/Maps/; "" for none.
std::string LetterCaseTwin(const std::string& ARoot) {
  std::string parent = "/";
  for (size_t at = 1; at < ARoot.size();) {
    const size_t end = ARoot.find('/', at);
    const std::string name = ARoot.substr(at, end - at);
    TFolderSearch search;
    TFolderEntry entry;
    for (bool found = search.First(parent, "*", entry); found; found = search.Next(entry)) {
      if (entry.IsFolder && entry.Name != name && LowerCase(entry.Name) == LowerCase(name)) {
        return parent + entry.Name + "/";
      }
    }
    parent += name + "/";
    at = end == std::string::npos ? ARoot.size() : end + 1;
  }
  return "";
}

// Returns the system's error number when AFileName has a tile extension but cannot be
// looked up for another reason than being gone, else 0.
int TileNameError(const std::string& AFileName) {
  const std::string ext = LowerCaseAscii(ExtractFileExt(AFileName));
  if (std::none_of(std::begin(kBerkeleyDBFileExtensions), std::end(kBerkeleyDBFileExtensions),
                   [&](const char* AKnown) { return ext == AKnown; })) {
    return 0;
  }
  struct stat st;
  return stat(AFileName.c_str(), &st) != 0 && errno != ENOENT ? errno : 0;
}

// The verify plan's rules for the walk: files the store cannot record are passed over,
// a cache root's shared records are told once, and the skip rule picks the jobs.
class TVerifyPlanRules : public ICacheWalkRules {
 public:
  TVerifyPlanRules(TBerkeleyDBVerifyCache& ACache, bool AAll, TVerifyPlan& APlan)
      : FCache(ACache), FAll(AAll), FPlan(APlan) {}

  void FolderError(const std::string& AFolder, int AErrno) override {
    FPlan.Problems.push_back(
        {TVerifyPlanProblemKind::UnreadableFolder, AFolder, std::strerror(AErrno)});
    ++FPlan.Unreadable;
  }
  void OtherFile(const std::string& AFileName) override {
    if (const int error = TileNameError(AFileName)) {
      FPlan.Problems.push_back(
          {TVerifyPlanProblemKind::UnreadableFile, AFileName, std::strerror(error)});
      ++FPlan.Unreadable;
    }
  }
  bool TakesTileFile(const std::string& AFileName) override {
    TBerkeleyDBFileNameParser parser;
    if (!HasCacheLayout(AFileName, parser)) {
      FPlan.Problems.push_back({TVerifyPlanProblemKind::NotInLayout, AFileName, ""});
      ++FPlan.Skipped;
      return false;
    }
    if (FRootsSeen.insert(parser.FCachePath).second) {
      if (auto shared = SharedRootProblem(AFileName, FCache.StoredCachePath(AFileName)))
        FPlan.Problems.push_back(std::move(*shared));
    }
    return true;
  }
  void TileFile(const TWalkedTileFile& AFile) override {
    if (FAll || NeedsVerification(AFile.HasRecord, AFile.IsChanged, AFile.Info.VerifyStatus)) {
      FPlan.Jobs.push_back({AFile.FileName, AFile.HasRecord ? AFile.Info.ID : 0});
    } else {
      ++FPlan.Skipped;
    }
  }

 private:
  TBerkeleyDBVerifyCache& FCache;
  const bool FAll;
  TVerifyPlan& FPlan;
  std::set<std::string> FRootsSeen;
};

}  // namespace

std::optional<TVerifyPlanProblem> SharedRootProblem(const std::string& AFileName,
                                                    const std::string& AStored) {
  const std::string root = CacheRootOfTileFile(AFileName);
  if (root.empty()) return std::nullopt;
  const std::string other =
      !AStored.empty() && AStored != LowerCase(root) ? AStored : LetterCaseTwin(root);
  if (other.empty()) return std::nullopt;
  return TVerifyPlanProblem{TVerifyPlanProblemKind::SharedRoot, root, other};
}

std::string VerifyPlanProblemText(const TVerifyPlanProblem& AProblem) {
  switch (AProblem.Kind) {
    case TVerifyPlanProblemKind::UnreadableFolder:
      return "cannot read folder " + AProblem.Path + ": " + AProblem.Reason;
    case TVerifyPlanProblemKind::UnreadableFile:
      return "cannot read file " + AProblem.Path + ": " + AProblem.Reason;
    case TVerifyPlanProblemKind::NotInLayout:
      return "not in the cache layout, not recorded: " + AProblem.Path;
    case TVerifyPlanProblemKind::SharedRoot:
      break;
  }
  return "warning: cache root " + AProblem.Path + " shares its records with " + AProblem.Reason +
         " in the verification database (roots that differ only in letter case or leading zeros "
         "are one)";
}

bool NeedsVerification(bool AHasRecord, bool AIsChanged, TBerkeleyDBVerifyStatus AStatus) {
  if (!AHasRecord || AIsChanged) return true;
  return AStatus != vsOK && AStatus != vsError;
}

TVerifyPlan MakeVerifyPlan(const std::string& AStart, TBerkeleyDBVerifyCache& ACache, bool AAll,
                           const std::atomic<bool>& AStop) {
  TVerifyPlan plan;
  TVerifyPlanRules rules(ACache, AAll, plan);
  WalkCacheFiles(AStart, ACache, rules, AStop);
  return plan;
}
