/*
 * Collects the files to export by walking the cache root and sorting each name: one that is not a
 * Berkeley DB file is passed over silently, one whose path does not parse becomes a problem, and
 * the rest are kept if type and zoom level fit.
 */
#include "u_ExportPlan.h"

#include <algorithm>

#include "u_BerkeleyDBTools.h"
#include "u_FileNameIteratorHelper.h"

TExportPlan MakeExportPlan(const std::string& ARoot, const TTileSelection& ASelection,
                           const std::atomic<bool>& AStop) {
  TExportPlan plan;
  const IFileNameIteratorPtr files = CreateFileNameIterator(
      ARoot, {"*.*"}, true, true, [&plan](const std::string& AFolder, int AErrno) {
        plan.Problems.push_back(FolderErrorText(AFolder, AErrno));
        // Counted apart from the problem lines because an unreadable folder makes the run's exit
        // status a failure, which a file outside the layout does not.
        ++plan.UnreadableFolders;
      });
  TBerkeleyDBFileNameParser parser;
  std::string name;
  while (!AStop.load() && files->Next(name)) {
    const std::string path = ARoot + name;
    if (!IsBerkeleyDBFile(path)) continue;
    if (!parser.DoParse(path)) {
      plan.Problems.push_back("not in the cache layout, not exported: " + path);
    } else if ((parser.FFileType == ftSDB || parser.FFileType == ftSDBv) &&
               ASelection.TakesZoom(parser.FZoom)) {
      plan.Files.push_back(path);
    }
  }
  std::sort(plan.Files.begin(), plan.Files.end());
  return plan;
}
