/*
 * Sends every file, whether a lone start file or one found in a folder tree, through the same
 * dispatch, so the rules treat both alike.
 */
#include "u_CacheFileWalk.h"

#include <utility>

#include "u_BerkeleyDBTools.h"
#include "u_FileNameIteratorHelper.h"

namespace {

// Hands one file that the walk met to ARules.
void Meet(std::string AFileName, IBerkeleyDBVerifyCache& ACache, ICacheWalkRules& ARules) {
  TWalkedTileFile file;
  file.FileName = std::move(AFileName);
  if (!IsBerkeleyDBFile(file.FileName)) {
    ARules.OtherFile(file.FileName);
  } else if (ARules.TakesTileFile(file.FileName)) {
    // Comes after the rules' consent, so a declined file costs no database lookup.
    file.HasRecord = ACache.Read(file.FileName, file.IsChanged, file.Info);
    ARules.TileFile(file);
  }
}

}  // namespace

void WalkCacheFiles(const std::string& AStart, IBerkeleyDBVerifyCache& ACache,
                    ICacheWalkRules& ARules, const std::atomic<bool>& AStop) {
  // "a/b" is one file, "a/b/" a folder; an empty start also goes to the iterator.
  if (!AStart.empty() && AStart.back() != '/') {
    Meet(AStart, ACache, ARules);
    return;
  }
  const IFileNameIteratorPtr files = CreateFileNameIterator(
      AStart, {"*.*"}, true, true,
      [&](const std::string& AFolder, int AErrno) { ARules.FolderError(AFolder, AErrno); });
  // AStop is tested between files, so the one in hand is finished; the trailing "/" lets a plain
  // join form the path.
  std::string name;
  while (!AStop.load() && files->Next(name)) Meet(AStart + name, ACache, ARules);
}
