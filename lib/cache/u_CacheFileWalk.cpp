#include "u_CacheFileWalk.h"

#include "u_BerkeleyDBTools.h"
#include "u_FileNameIteratorHelper.h"

void WalkCacheFiles(const std::string& ARoot, IBerkeleyDBVerifyCache& ACache,
                    ICacheWalkRules& ARules, const std::atomic<bool>& AStop) {
  const IFileNameIteratorPtr files = CreateFileNameIterator(
      ARoot, {"*.*"}, true, true,
      [&](const std::string& AFolder, int AErrno) { ARules.FolderError(AFolder, AErrno); });
  std::string name;
  while (!AStop.load() && files->Next(name)) {
    TWalkedTileFile file;
    file.FileName = ARoot + name;
    if (!IsBerkeleyDBFile(file.FileName)) {
      ARules.OtherFile(file.FileName);
    } else if (ARules.TakesTileFile(file.FileName)) {
      file.HasRecord = ACache.Read(file.FileName, file.IsChanged, file.Info);
      ARules.TileFile(file);
    }
  }
}
